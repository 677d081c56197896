// The queue of long operations with the window's event loop replaced by an
// injected pump: what a user does while an operation lets events run.
#include <QTest>
#include <functional>
#include <vector>

#include "operation_queue.h"

using ui::OperationQueue;
using Request = OperationQueue::Request;

namespace {

// A queue whose pump runs what the test put into `DuringPump`, and whose
// deferred requests are recorded, each run as an operation of its own.
struct Harness {
    std::function<void()> DuringPump = [] {};
    std::vector<Request> Ran;
    int Closes = 0;
    std::vector<bool> Busy;
    OperationQueue Queue{{[this] { DuringPump(); },
                          [this](Request r) {
                              OperationQueue::Scope scope(Queue);
                              Ran.push_back(r);
                          },
                          [this] { ++Closes; }, [this](bool busy) { Busy.push_back(busy); }}};
};

} // namespace

class OperationQueueTest : public QObject {
    Q_OBJECT

private slots:
    void requestsOutsideAPumpRunAtOnce();
    void requestsDuringAPumpWaitInOrder_data();
    void requestsDuringAPumpWaitInOrder();
    void aRequestThatWaitedCanQueueMore();
    void closingWaitsForTheOperationAndDropsTheQueue();
    void closingWhenIdleClosesAtOnce();
    void stopGivesUpTheOperationAndWhatWaits();
    void stopWhenIdleStopsNothingLater();
};

void OperationQueueTest::requestsOutsideAPumpRunAtOnce()
{
    Harness h;
    QVERIFY(!h.Queue.Busy());
    QVERIFY(!h.Queue.MustDefer(Request::Import));
    OperationQueue::Scope save(h.Queue);
    QVERIFY(h.Queue.Busy());
    // A save runs its own pass.
    QVERIFY(!h.Queue.MustDefer(Request::Pass));
    QVERIFY(h.Queue.Pump());
    QVERIFY(!h.Queue.Cancelled());
}

void OperationQueueTest::requestsDuringAPumpWaitInOrder_data()
{
    QTest::addColumn<std::vector<Request>>("asked");
    QTest::addColumn<std::vector<Request>>("ran");
    const auto P = Request::Pass, I = Request::Import, S = Request::Save;
    QTest::newRow("nothing") << std::vector<Request>{} << std::vector<Request>{};
    QTest::newRow("passes in a row merge")
        << std::vector<Request>{P, P, P} << std::vector<Request>{P};
    QTest::newRow("only neighbours merge")
        << std::vector<Request>{P, P, I, P, P, S} << std::vector<Request>{P, I, P, S};
    QTest::newRow("imports and saves never merge")
        << std::vector<Request>{I, I, S, S} << std::vector<Request>{I, I, S, S};
}

void OperationQueueTest::requestsDuringAPumpWaitInOrder()
{
    QFETCH(std::vector<Request>, asked);
    QFETCH(std::vector<Request>, ran);
    Harness h;
    std::vector<bool> deferred;
    h.DuringPump = [&] {
        for (Request r : asked)
            deferred.push_back(h.Queue.MustDefer(r));
    };
    {
        OperationQueue::Scope import(h.Queue);
        {
            OperationQueue::Scope pass(h.Queue);
            QVERIFY(h.Queue.Pump());
        }
        // The inner operation's end runs nothing: the outer one still runs.
        QCoreApplication::processEvents();
        QVERIFY(h.Ran.empty());
    }
    QCOMPARE(deferred, std::vector<bool>(asked.size(), true));
    QVERIFY(h.Ran.empty()); // posted: the operation unwinds first
    QTRY_COMPARE(h.Ran, ran);
    QCOMPARE(h.Closes, 0);
}

void OperationQueueTest::aRequestThatWaitedCanQueueMore()
{
    // A deferred import whose own pass lets events run, in which a save is
    // asked for: the save runs after the import.
    std::vector<Request> ran;
    std::function<void()> duringPump;
    OperationQueue *queue = nullptr;
    OperationQueue q({[&] { duringPump(); },
                      [&](Request r) {
                          OperationQueue::Scope scope(*queue);
                          ran.push_back(r);
                          if (r == Request::Import) {
                              duringPump = [&] { QVERIFY(queue->MustDefer(Request::Save)); };
                              QVERIFY(queue->Pump());
                          }
                      },
                      [] {}});
    queue = &q;
    duringPump = [&] { QVERIFY(q.MustDefer(Request::Import)); };
    {
        OperationQueue::Scope pass(q);
        QVERIFY(q.Pump());
    }
    QTRY_COMPARE(ran, (std::vector<Request>{Request::Import, Request::Save}));
}

void OperationQueueTest::closingWaitsForTheOperationAndDropsTheQueue()
{
    Harness h;
    h.DuringPump = [&] {
        QVERIFY(h.Queue.MustDefer(Request::Save));
        QVERIFY(h.Queue.DeferClose());
    };
    {
        OperationQueue::Scope import(h.Queue);
        QVERIFY(!h.Queue.Pump());
        QVERIFY(h.Queue.Cancelled());
    }
    QCOMPARE(h.Closes, 0);
    QTRY_COMPARE(h.Closes, 1);
    QCoreApplication::processEvents();
    QVERIFY(h.Ran.empty());
}

void OperationQueueTest::closingWhenIdleClosesAtOnce()
{
    Harness h;
    QVERIFY(!h.Queue.DeferClose());
    QVERIFY(!h.Queue.Cancelled());
}

void OperationQueueTest::stopGivesUpTheOperationAndWhatWaits()
{
    Harness h;
    h.DuringPump = [&] {
        QVERIFY(h.Queue.MustDefer(Request::Import));
        QVERIFY(h.Queue.MustDefer(Request::Pass));
        h.Queue.Stop();
        // Asked for after the stop: it runs.
        QVERIFY(h.Queue.MustDefer(Request::Save));
    };
    {
        OperationQueue::Scope save(h.Queue);
        {
            OperationQueue::Scope pass(h.Queue);
            QVERIFY(!h.Queue.Pump());
        }
        // The save that ran the pass is given up too.
        QVERIFY(h.Queue.Cancelled());
        QVERIFY(h.Queue.Stopping());
    }
    QVERIFY(!h.Queue.Cancelled());
    QTRY_COMPARE(h.Ran, std::vector<Request>{Request::Save});
    QCOMPARE(h.Closes, 0);
    // Busy once for the save with its pass, once for the save that waited.
    QCOMPARE(h.Busy, (std::vector<bool>{true, false, true, false}));
}

void OperationQueueTest::stopWhenIdleStopsNothingLater()
{
    Harness h;
    h.Queue.Stop();
    OperationQueue::Scope pass(h.Queue);
    QVERIFY(!h.Queue.Cancelled());
    QVERIFY(h.Queue.Pump());
}

QTEST_GUILESS_MAIN(OperationQueueTest)
#include "operation_queue_test.moc"
