// The main window's controls: their places, sizes, captions, initial states,
// tab order and anchoring, and the wiring of their events to the handlers.
#include "main_form.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <string_view>
#include <utility>
#include <vector>

#include "application.h"
#include "check_box.h"
#include "drop_down_button.h"
#include "edit_box.h"
#include "find_bar.h"
#include "spin_buttons.h"
#include "status_bar.h"
#include "string_grid.h"
#include "text_box.h"
#include "timeline_view.h"
#include "tree_view.h"

namespace {

// The client area the layout was drawn for; anchored controls follow the
// difference.
constexpr int kDesignWidth = 751;
constexpr int kDesignHeight = 378;
// Used for the first placement and again by PlaceAnchored. At the design size the bar starts at
// 378 - 20 = 358, which is also where the results area ends (148 + 210), so changing this height
// alone opens a gap or an overlap there.
constexpr int kStatusHeight = 20;

// The nearest fonts this platform has to the layout's: a sans serif of an
// 11-pixel character height for the window, a fixed pitch one for results.
QFont WindowFont()
{
    // The style hint tells Qt what to look for when the family is not installed. The size is in
    // pixels, not points, because the controls' places are fixed in pixels: a size in points would
    // change with the screen's resolution and outgrow them.
    QFont font("Liberation Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// Four bars of a histogram, for the timeline's button.
QIcon TimelineIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int heights[] = {6, 13, 9, 4};
    // Each bar is 3 pixels wide with 1 between, so they start at x = 1, 5, 9 and 13. All stand on
    // the same base, y = 15: the second, 13 high, starts at 15 - 13 = 2.
    for (int i = 0; i < 4; ++i)
        painter.fillRect(1 + i * 4, 15 - heights[i], 3, heights[i], QColor(60, 80, 120));
    return QIcon(pixmap);
}

QFont ResultsFont()
{
    // Both the text box and the grid start with this font. The hint and the fixed pitch ask for a
    // monospaced substitute if the family is missing, so that text lined up by character still
    // lines up.
    QFont font("Liberation Mono");
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(11);
    return font;
}

// Names the control, gives it its place in its parent's coordinates and returns it with its own
// type, so that creating, placing and storing it fit in one expression. Check boxes and labels may
// come out wider than asked, growing to the right; the others get exactly the width given. The
// width needed is measured here once, so the caption and the frame must be set before the call.
template <class Control>
Control *Place(Control *control, const char *name, int left, int top, int width, int height)
{
    control->setObjectName(name);
    // A caption never gets clipped: a control is at least as wide as it needs.
    const int needed = qobject_cast<QCheckBox *>(control) || qobject_cast<QLabel *>(control)
                           ? control->sizeHint().width()
                           : 0;
    control->setGeometry(left, top, std::max(width, needed), height);
    return control;
}

ui::CheckBox *Check(QWidget *parent, const char *name, const char *caption, int left, int top,
                    int width, int height = 17)
{
    return Place(new ui::CheckBox(caption, parent), name, left, top, width, height);
}

// The type defaults to QPushButton; a call names another only when it needs one, as SelectBtn does
// with ui::DropDownButton, and gets the pointer back with that type.
template <class PushButton = QPushButton>
PushButton *Button(QWidget *parent, const char *name, const char *caption, int left, int top,
                   int width, int height)
{
    auto *button = Place(new PushButton(caption, parent), name, left, top, width, height);
    button->setAutoDefault(false);
    return button;
}

QLabel *StaticText(QWidget *parent, const char *name, const char *caption, Qt::Alignment align,
                   int left, int top, int width, int height)
{
    auto *label = new QLabel(caption, parent);
    // The frame, alignment and margins come before Place, since they count in the size hint it
    // measures: set afterwards, they could clip a caption that just fitted.
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setContentsMargins(1, 0, 1, 0);
    return Place(label, name, left, top, width, height);
}

enum class Edge { Left, Top, Bottom };

// An etched line along one edge of the given box.
void Bevel(QWidget *parent, const char *name, Edge edge, int left, int top, int width, int height)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(edge == Edge::Left ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The box given is only the frame of reference: the line itself is 2 pixels thick and lies on
    // one side of it. Bevel3, with top 72 and height 9, is drawn at 72 + 9 - 2 = 79; for a left
    // edge the width plays no part.
    switch (edge) {
    case Edge::Left:
        Place(line, name, left, top, 2, height);
        break;
    case Edge::Top:
        Place(line, name, left, top, width, 2);
        break;
    case Edge::Bottom:
        Place(line, name, left, top + height - 2, width, 2);
        break;
    }
}

ui::EditBox *Edit(QWidget *parent, const char *name, const char *text, int left, int top, int width,
                  int height)
{
    return Place(new ui::EditBox(text, parent), name, left, top, width, height);
}

} // namespace

// Creates the controls first, then sets what depends on several of them: drops, tab order and
// handlers. A new control has to be made before SetTabOrder and ConnectHandlers run, because both
// use the member pointers directly.
void TMainForm::CreateControls()
{
    setWindowTitle("Sifterra for SQL Server");
    // Set before any child is made: children inherit the window's font, and Place measures
    // captions with it.
    setFont(WindowFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    resize(kDesignWidth, kDesignHeight);

    Results = Place(new ui::TextBox(this), "Results", 0, 148, 751, 210);
    Results->setFont(ResultsFont());
    // The grid takes the same rectangle as the text box, as only one of them is meant to be seen
    // at a time. It is hidden below, so the window starts in the text form.
    Grid = Place(new ui::StringGrid(this), "Grid", 0, 148, 751, 210);
    Grid->setFont(ResultsFont());
    // The passes size every column but "Command", which keeps its 194 pixels.
    constexpr int kGridWidths[kGridColumns] = {64, 64, 64, 68, 194, 64, 64,
                                               64, 64, 64, 64, 64,  64, 64};
    for (int c = 0; c < kGridColumns; ++c)
        Grid->SetColWidth(c, kGridWidths[c]);
    Grid->SetDefaultRowHeight(24);
    Grid->hide();
    Filename = Edit(this, "Filename", "", 80, 6, 209, 21);
    SelectBtn = Button<ui::DropDownButton>(this, "SelectBtn", "...", 289, 6, 25, 21);
    // The last logs imported, offered in the drop-down part of "...".
    RecentMenu = new QMenu(this);
    RecentMenu->setObjectName("RecentMenu");
    SelectBtn->SetDropDown(RecentMenu);
    GroupBox1 = Place(new QGroupBox("Filter Options", this), "GroupBox1", 16, 32, 457, 106);
    // The caption sits on the frame's top line, and the frame takes the whole
    // box, as the controls' places inside it assume.
    GroupBox1->setStyleSheet(
        "QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
        "QGroupBox, QGroupBox * { font-family: 'Liberation Sans'; font-size: 11px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; }");
    StaticText1 = StaticText(this, "StaticText1", "Log Filename:", Qt::AlignLeft, 8, 8, 70, 17);
    ImportBtn = Button(this, "ImportBtn", "&Import", 320, 1, 75, 20);
    // Fits between "Import", which ends at 1 + 20 = 21, and the group box, which starts at 32: the
    // bar runs from 23 to 31.
    ImportProgress = Place(new QProgressBar(this), "ImportProgress", 320, 23, 76, 8);
    ImportProgress->setRange(0, 100);
    ImportProgress->setValue(0);
    ImportProgress->setTextVisible(false);
    Status = Place(new ui::StatusBar(this), "Status", 0, 358, 751, kStatusHeight);
    WrapOpt = Check(this, "WrapOpt", "Wrap text?", 484, 131, 81);
    // Beside "Wrap text?": the one free place that moves nothing.
    RegexChk = Check(this, "RegexChk", "Regex", 566, 131, 57);
    RegexChk->setToolTip("Regular expressions: the include and exclude texts are matched as "
                         "expressions, ignoring case");

    Users = Place(new ui::TreeView(this), "Users", 480, 18, 265, 105);
    Users->setEnabled(false);
    UserChk = Check(this, "UserChk", "Filter by User / Connection (Spider) Id", 486, 1, 203);
    SaveBtn = Button(this, "SaveBtn", "&Save Results to...", 648, 128, 95, 17);
    AutoFilter = Check(this, "AutoFilter", "AutoFilter", 407, 20, 66);
    FilterBtn = Button(this, "FilterBtn", "&Filter", 426, 4, 44, 18);
    AboutBtn = Button(this, "AboutBtn", "About...", 699, 1, 44, 17);
    // The gap between "Import" and "Filter": the one free place that moves
    // nothing, so the caption is the sign of a sum.
    SummaryBtn = Button(this, "SummaryBtn", "\u03a3", 397, 1, 27, 18);
    SummaryBtn->setToolTip("Statement summary: the statements the options select, grouped");
    SummaryBtn->setAccessibleName("Summary");
    // The summary took the gap between "Import" and "Filter"; the margin left
    // of "Filter Options" is the one free place left that moves nothing,
    // room for a small bar chart.
    TimelineBtn = Button(this, "TimelineBtn", "", 0, 38, 16, 20);
    TimelineBtn->setIcon(TimelineIcon());
    TimelineBtn->setToolTip("Timeline: events over time, and the From and To boxes of the range");
    TimelineBtn->setAccessibleName("Timeline");
    CreateFollowControls();
    TimelineView = new TTimelineView(this);
    // These two boxes belong to the timeline view, so it must exist first. From here on the form
    // treats them like its own text boxes, and ConnectHandlers wires them the same way.
    FromText = TimelineView->FromBox();
    ToText = TimelineView->ToBox();
    CreateGroupControls();
    CreateFindControls();
    CreateResultsMenu();
    CreateTypingTimer();
    // A log file can be dropped anywhere on the window, edit boxes included.
    setAcceptDrops(true);
    // An edit box accepts drags itself, so the window would not get them; the filter lets
    // eventFilter see them first. Four of these boxes are made by CreateGroupControls, so this
    // loop has to follow it.
    for (ui::EditBox *box : {Filename, StartLineText, IncludeText, ExcludeText, DateText})
        box->installEventFilter(this);
    SetTabOrder();
    ConnectHandlers();
    Filename->setFocus();
}

void TMainForm::CreateGroupControls()
{
    // The group box is the parent, so places here count from its corner and not from the window's.
    // StartLineText at 376, 78 is therefore at 16 + 376 = 392, 32 + 78 = 110 in the window.
    QWidget *g = GroupBox1;
    Bevel(g, "Bevel1", Edge::Left, 136, 6, 9, 97);
    Bevel(g, "Bevel2", Edge::Left, 252, 6, 9, 98);
    Bevel(g, "Bevel3", Edge::Bottom, 253, 72, 104, 9);
    Bevel(g, "Bevel4", Edge::Top, 356, 58, 99, 11);
    Bevel(g, "Bevel5", Edge::Left, 356, 59, 9, 21);
    CommentsChk = Check(g, "CommentsChk", "Comments", 8, 16, 97);
    ActiveChk = Check(g, "ActiveChk", "Active Connections", 8, 32, 121);
    NewChk = Check(g, "NewChk", "New Connections", 8, 48, 121);
    StartChk = Check(g, "StartChk", "Filter start", 8, 80, 121);
    // The one free place that moves nothing is beside "Filter start", too
    // narrow for the whole caption: the tip gives it.
    WholeChk = Check(g, "WholeChk", "Whole", 82, 80, 54);
    WholeChk->setToolTip("Whole statements: a statement written over several lines is found, "
                         "shown and saved whole, with all its lines");
    WholeChk->setAccessibleName("Whole statements");
    SelectChk = Check(g, "SelectChk", "SELECT", 139, 7, 65);
    UpdateChk = Check(g, "UpdateChk", "UPDATE", 139, 20, 65);
    InsertChk = Check(g, "InsertChk", "INSERT", 139, 33, 65);
    EndChk = Check(g, "EndChk", "Ended Connections", 8, 64, 121);
    SetChk = Check(g, "SetChk", "SET", 201, 87, 41);
    DeleteChk = Check(g, "DeleteChk", "DELETE", 139, 47, 62);
    RevChk = Check(g, "RevChk", "Reverse logic?", 264, 58, 90);
    StaticText2 = StaticText(g, "StaticText2", "Start Line:", Qt::AlignLeft, 360, 63, 91, 15);
    StartLineText = Edit(g, "StartLineText", "0", 376, 78, 60, 21);
    StartLineText->SetTypingLimit(6);
    StaticText3 =
        StaticText(g, "StaticText3", "Include lines with:", Qt::AlignRight, 264, 16, 92, 17);
    StaticText4 =
        StaticText(g, "StaticText4", "Exclude lines with:", Qt::AlignRight, 264, 36, 92, 17);
    IncludeText = Edit(g, "IncludeText", "", 360, 14, 91, 21);
    IncludeText->SetShownUpperCase(true);
    ExcludeText = Edit(g, "ExcludeText", "", 360, 34, 91, 21);
    ExcludeText->SetShownUpperCase(true);
    AllChk = Check(g, "AllChk", "All", 103, 8, 33);
    ScreenStopChk = Check(g, "ScreenStopChk", "Stop on full box", 264, 81, 97);
    CreateChk = Check(g, "CreateChk", "CREATE", 139, 73, 65);
    DropChk = Check(g, "DropChk", "DROP", 201, 73, 50);
    ExecChk = Check(g, "ExecChk", "EXEC", 201, 47, 49);
    GrantChk = Check(g, "GrantChk", "GRANT", 139, 59, 58);
    RevokeChk = Check(g, "RevokeChk", "REVK", 201, 59, 50);
    KillChk = Check(g, "KillChk", "KILL", 139, 85, 50);
    DateText = Edit(g, "DateText", "", 201, 22, 51, 21);
    DateText->SetForcedUpperCase(true);
    StaticText5 = StaticText(g, "StaticText5", "Date:", Qt::AlignHCenter, 202, 7, 49, 15);
    StartChg = Place(new ui::SpinButtons(g), "StartChg", 435, 78, 15, 20);
    // Made last, as it is handed the form and works on its option boxes. "Regex" stands outside
    // this group, so CreateControls makes it before calling this method.
    OptionBoxes = std::make_unique<OptionPanel>(*this);
}

void TMainForm::SetTabOrder()
{
    // The order is first gathered in one list and linked at the end, so moving a control in the
    // tab order means moving its entry here.
    std::vector<QWidget *> order = {Filename,   SelectBtn, ImportBtn,   SummaryBtn, FilterBtn,
                                    AutoFilter, UserChk,   TimelineBtn, FollowChk};
    // The boxes that pick lines, the text boxes, then the boxes that change
    // how a pass runs; "Regex" where it stands, beside "Wrap text?".
    const std::vector<QWidget *> picking = OptionBoxes->PickingLines(true);
    order.insert(order.end(), picking.begin(), picking.end());
    order.insert(order.end(), {DateText, IncludeText, ExcludeText});
    for (QWidget *box : OptionBoxes->PickingLines(false))
        if (box != RegexChk)
            order.push_back(box);
    // "Regex" was left out of the loop above because it is listed here: each control must appear
    // once, as a second entry would move it and break the chain. Results and Grid may both be
    // listed, since Tab passes over a hidden widget.
    order.insert(order.end(),
                 {StartLineText, AboutBtn, Users, WrapOpt, RegexChk, Results, SaveBtn, Grid});
    // Qt links two widgets per call, and the pairs have to be given from first to last: A to B,
    // then B to C. In another order, later calls would undo earlier links.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Handlers that need nothing from the signal are wired with ui::Connect and given their control as
// the sender. Those that need its arguments, such as a mouse button, a line or a range of times,
// use QObject::connect and call ui::RunHandler themselves.
void TMainForm::ConnectHandlers()
{
    using ui::Connect;
    Connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(SelectBtn); });
    Connect(ImportBtn, &QPushButton::clicked, this, [this] { ImportBtnClick(ImportBtn); });
    Connect(Filename, &ui::EditBox::Exit, this, [this] { FilenameExit(Filename); });
    // Enter imports the log named, as leaving the box and clicking Import.
    Connect(Filename, &QLineEdit::returnPressed, this, [this] {
        // Pressing Enter does not move the focus, so the box is not left: the work done on leaving
        // is called here, and before the import, which then finds it done.
        FilenameExit(Filename);
        ImportBtnClick(Filename);
    });
    Connect(WrapOpt, &ui::CheckBox::Click, this, [this] { WrapOptClick(WrapOpt); });
    // Only the roles with an effect of their own have a case; the other boxes share
    // GeneralChkClick. A new box thus needs a case only if its click must do something different.
    OptionBoxes->ConnectClicks(this, [this](BoxRole role, ui::CheckBox *box) {
        switch (role) {
        case BoxRole::All:
            return AllChkClick(box);
        case BoxRole::ScreenStop:
            return ScreenStopChkClick(box);
        case BoxRole::Regex:
            return RegexChkClick(box);
        case BoxRole::Whole:
            return WholeChkClick(box);
        default:
            return GeneralChkClick(box);
        }
    });
    Connect(AutoFilter, &ui::CheckBox::Click, this, [this] { AutoFilterClick(AutoFilter); });
    Connect(UserChk, &ui::CheckBox::Click, this, [this] { UserChkClick(UserChk); });
    Connect(FilterBtn, &QPushButton::clicked, this, [this] { FilterBtnClick(FilterBtn); });
    Connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(SaveBtn); });
    Connect(AboutBtn, &QPushButton::clicked, this, [this] { AboutBtnClick(AboutBtn); });
    Connect(SummaryBtn, &QPushButton::clicked, this, [this] { SummaryBtnClick(SummaryBtn); });
    Connect(IncludeText, &ui::EditBox::Exit, this, [this] { IncludeTextExit(IncludeText); });
    Connect(ExcludeText, &ui::EditBox::Exit, this, [this] { ExcludeTextExit(ExcludeText); });
    Connect(DateText, &ui::EditBox::Exit, this, [this] { DateTextExit(DateText); });
    Connect(FromText, &ui::EditBox::Exit, this, [this] { FromTextExit(FromText); });
    Connect(ToText, &ui::EditBox::Exit, this, [this] { ToTextExit(ToText); });
    Connect(TimelineBtn, &QPushButton::clicked, this, [this] { TimelineBtnClick(TimelineBtn); });
    QObject::connect(TimelineView, &TTimelineView::RangePicked, this,
                     [this](EventTime from, EventTime to) {
                         ui::RunHandler([&] { TimelineViewRangePick(TimelineView, from, to); });
                     });
    Connect(StartLineText, &ui::EditBox::Exit, this, [this] { StartLineTextExit(StartLineText); });
    // Pairs each box with its own exit handler, so that EditBoxEnter can be told which one belongs
    // to the box. "Log Filename:" is not in the list, as Enter there also imports. The lambda
    // copies box and exit because the list is gone once the loop ends, long before a key is
    // pressed.
    for (const auto &[box, exit] :
         {std::pair{IncludeText, &TMainForm::IncludeTextExit},
          std::pair{ExcludeText, &TMainForm::ExcludeTextExit},
          std::pair{DateText, &TMainForm::DateTextExit},
          std::pair{FromText, &TMainForm::FromTextExit}, std::pair{ToText, &TMainForm::ToTextExit},
          std::pair{StartLineText, &TMainForm::StartLineTextExit}})
        Connect(box, &QLineEdit::returnPressed, this,
                [this, box, exit] { EditBoxEnter(box, exit); });
    Connect(StartChg, &ui::SpinButtons::UpClick, this, [this] { StartChgUpClick(StartChg); });
    Connect(StartChg, &ui::SpinButtons::DownClick, this, [this] { StartChgDownClick(StartChg); });
    Connect(Users, &ui::TreeView::Change, this, [this] { UsersChange(Users); });
    Connect(Users, &ui::TreeView::DblClick, this, [this] { UsersDblClick(Users); });
    // The text box and the grid report presses to the same handler, which is how both get the same
    // menu.
    QObject::connect(Results, &ui::TextBox::MouseDown, this, [this](Qt::MouseButton button) {
        ui::RunHandler([&] { ResultsMouseDown(Results, button); });
    });
    QObject::connect(Grid, &ui::StringGrid::MouseDown, this, [this](Qt::MouseButton button) {
        ui::RunHandler([&] { ResultsMouseDown(Grid, button); });
    });
    QObject::connect(Results, &ui::TextBox::DblClick, this, [this](std::int64_t line) {
        ui::RunHandler([&] { ResultsDblClick(Results, line); });
    });
    QObject::connect(Grid, &ui::StringGrid::DblClick, this, [this](std::int64_t line) {
        ui::RunHandler([&] { ResultsDblClick(Grid, line); });
    });
    // Told after the paint that found the log changed, not inside it.
    QObject::connect(&Grid->Cells(), &ui::GridCells::RowsUnreadable, this, &ui::ShowFailure,
                     Qt::QueuedConnection);
}

void TMainForm::PlaceAnchored()
{
    // Places are worked out from the design size and not from where the controls are now, so
    // repeated calls do not add up. In a window of 851 by 478, dx and dy are both 100: the results
    // become 851 by 310 and end at 458, where the status bar starts. In a smaller window the
    // differences are negative.
    const int dx = width() - kDesignWidth;
    const int dy = height() - kDesignHeight;
    // An open find bar takes the foot of the results area.
    const int bar = FindBar->isVisible() ? ui::FindBar::kHeight : 0;
    // Both views are sized, the hidden one too, so changing between text and grid needs no new
    // layout.
    for (QWidget *area : {static_cast<QWidget *>(Results), static_cast<QWidget *>(Grid)})
        area->setGeometry(0, 148, kDesignWidth + dx, 210 + dy - bar);
    // The bar starts where the shortened results end. Its height counts only while it is visible,
    // so this method has to be called again after the bar opens or closes, as FindKeyPress and
    // FindBarClose do.
    FindBar->setGeometry(0, 148 + 210 + dy - bar, kDesignWidth + dx, ui::FindBar::kHeight);
    // The tree widens with the window but keeps its height. The two buttons keep their size and
    // their distance from the right edge: "Save Results to..." ends at 648 + 95 = 743, 8 pixels
    // short of 751, at any width.
    Users->setGeometry(480, 18, 265 + dx, 105);
    SaveBtn->move(648 + dx, 128);
    AboutBtn->move(699 + dx, 1);
    Status->setGeometry(0, height() - kStatusHeight, width(), kStatusHeight);
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    // PlaceAnchored uses FindBar and other controls without checking them, so they must exist when
    // the first resize event comes. Qt holds that event back while the window is hidden, which
    // lets CreateControls call resize early.
    QWidget::resizeEvent(event);
    PlaceAnchored();
}
