#include "summary/statement_normaliser.h"

#include <array>

namespace {

bool IsBlank(unsigned char c)
{
    return c <= ' ';
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(unsigned char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "@" begins a parameter, "#" a temporary table; bytes beyond ASCII are
// letters of some code page.
bool StartsWord(unsigned char c)
{
    return IsLetter(c) || c == '_' || c == '@' || c == '#' || c >= 0x80;
}

bool InWord(unsigned char c)
{
    return StartsWord(c) || IsDigit(c) || c == '$';
}

char Folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Operators of two characters, read as one token.
constexpr std::array<std::string_view, 15> kPairs = {
    "<=", ">=", "<>", "!=", "!<", "!>", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "::"};

// Words after which a minus sign belongs to the number that follows it.
constexpr std::array<std::string_view, 19> kValueKeywords = {
    "select", "where", "and",     "or",   "not",  "values", "set", "return", "then", "else",
    "when",   "in",    "between", "like", "case", "is",     "on",  "having", "top"};

class Normaliser {
public:
    Normaliser(std::string_view in, std::string &out) : in_(in), out_(out) { out_.clear(); }

    void Run()
    {
        while (at_ < in_.size())
            ReadToken();
        DropTrailingSemicolons();
    }

private:
    enum class Kind { None, Word, Name, Placeholder, Punct };
    // IN (?, ?, ...): where the list stands, and what comes next in it.
    enum class InList { None, Item, Comma };
    // VALUES (...), (...): the row in hand, or what follows a row.
    enum class Rows { None, FirstRow, AfterRow, Comma, ExtraRow };

    unsigned char Peek(std::size_t offset = 0) const
    {
        const std::size_t at = at_ + offset;
        return at < in_.size() ? static_cast<unsigned char>(in_[at]) : 0;
    }

    void ReadToken()
    {
        const unsigned char c = Peek();
        const bool blank = IsBlank(c);
        const bool lineComment = c == '-' && Peek(1) == '-';
        const bool blockComment = c == '/' && Peek(1) == '*';
        if (!blank && !lineComment && !blockComment) {
            ReadValue(c);
            return;
        }
        gap_ = true;
        if (blank)
            ++at_;
        else if (lineComment)
            SkipLineComment();
        else
            SkipBlockComment();
    }

    // A token that is written, unless it closes a list that collapses.
    void ReadValue(unsigned char c)
    {
        if (c == '\'' || ((c == 'N' || c == 'n') && Peek(1) == '\'')) {
            at_ += c == '\'' ? 0 : 1;
            SkipQuoted('\'');
            Placeholder();
        } else if (c == '[' || c == '"') {
            ReadQuotedName(c == '[' ? ']' : '"');
        } else if (StartsNumber()) {
            SkipNumber();
            Placeholder();
        } else if (c == '-' && MinusStartsNumber()) {
            ++at_;
            while (IsBlank(Peek()))
                ++at_;
            SkipNumber();
            Placeholder();
        } else if (c == '?') {
            ++at_;
            Placeholder();
        } else if (StartsWord(c)) {
            ReadWord();
        } else {
            ReadPunct();
        }
    }

    void SkipLineComment()
    {
        while (at_ < in_.size() && in_[at_] != '\n' && in_[at_] != '\r')
            ++at_;
    }

    // T-SQL's block comments nest; one left open runs to the end.
    void SkipBlockComment()
    {
        int depth = 0;
        while (at_ < in_.size()) {
            if (Peek() == '/' && Peek(1) == '*') {
                ++depth;
                at_ += 2;
            } else if (Peek() == '*' && Peek(1) == '/') {
                at_ += 2;
                if (--depth == 0)
                    return;
            } else {
                ++at_;
            }
        }
    }

    // From the opening `quote` past the closing one; a doubled quote is one
    // character of the text. Returns the text between them.
    std::string_view SkipQuoted(char quote)
    {
        const std::size_t begin = ++at_;
        while (at_ < in_.size()) {
            if (in_[at_] != quote) {
                ++at_;
            } else if (Peek(1) == static_cast<unsigned char>(quote)) {
                at_ += 2;
            } else {
                return in_.substr(begin, at_++ - begin);
            }
        }
        return in_.substr(begin);
    }

    bool StartsNumber() const
    {
        // ".5" is a number, "t.col" and "t.[5]" are not, nor "t.5".
        const bool afterName = !gap_ && (last_ == Kind::Word || last_ == Kind::Name);
        return IsDigit(Peek()) || (Peek() == '.' && IsDigit(Peek(1)) && !afterName);
    }

    void SkipNumber()
    {
        if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
            at_ += 2;
            while (IsHexDigit(Peek()))
                ++at_;
            return;
        }
        while (IsDigit(Peek()))
            ++at_;
        if (Peek() == '.')
            for (++at_; IsDigit(Peek());)
                ++at_;
        const bool sign = Peek(1) == '+' || Peek(1) == '-';
        if ((Peek() == 'e' || Peek() == 'E') && IsDigit(Peek(sign ? 2 : 1)))
            for (at_ += sign ? 2 : 1; IsDigit(Peek());)
                ++at_;
    }

    // A minus is a number's sign where a value may begin: at the start, after
    // an operator or an opening bracket, or after a keyword such as WHERE.
    bool MinusStartsNumber() const
    {
        std::size_t next = at_ + 1;
        while (next < in_.size() && IsBlank(static_cast<unsigned char>(in_[next])))
            ++next;
        const auto digit = [&](std::size_t at) {
            return at < in_.size() && IsDigit(static_cast<unsigned char>(in_[at]));
        };
        if (!digit(next) && !(next < in_.size() && in_[next] == '.' && digit(next + 1)))
            return false;
        switch (last_) {
        case Kind::None:
            return true;
        case Kind::Punct:
            return lastPunct_ != ')';
        case Kind::Word:
            for (const std::string_view word : kValueKeywords)
                if (LastWord() == word)
                    return true;
            return false;
        default:
            return false;
        }
    }

    void ReadWord()
    {
        const std::size_t begin = at_;
        while (at_ < in_.size() && InWord(Peek()))
            ++at_;
        Begin(Kind::Word, 0);
        lastWordStart_ = out_.size();
        for (const char c : in_.substr(begin, at_ - begin))
            out_ += Folded(c);
    }

    // Names are case-blind: folded, and always closed.
    void ReadQuotedName(char close)
    {
        const char open = in_[at_];
        const std::string_view name = SkipQuoted(close);
        Begin(Kind::Name, 0);
        out_ += open;
        for (const char c : name)
            out_ += Folded(c);
        out_ += close;
    }

    void ReadPunct()
    {
        std::string_view op = in_.substr(at_, 1);
        for (const std::string_view pair : kPairs)
            if (in_.substr(at_, 2) == pair)
                op = pair;
        at_ += op.size();
        const char single = op.size() == 1 ? op[0] : '\0';
        const bool afterIn = last_ == Kind::Word && LastWord() == "in";
        const bool afterValues = last_ == Kind::Word && LastWord() == "values";
        Begin(Kind::Punct, single);
        out_ += op;
        if (single == '(')
            OpenBracket(afterIn, afterValues);
        else if (single == ')')
            CloseBracket();
        else if (single == ',')
            Comma();
    }

    void Placeholder()
    {
        Begin(Kind::Placeholder, 0);
        out_ += '?';
        inList_ = inList_ == InList::Item ? InList::Comma : InList::None;
    }

    // Writes the blank before a token, if it takes one, and moves the lists'
    // states on for any token but those that continue them.
    void Begin(Kind kind, char punct)
    {
        const bool glued =
            last_ == Kind::None || (last_ == Kind::Punct && lastPunct_ == '(') ||
            (last_ == Kind::Punct && lastPunct_ == '.') ||
            (kind == Kind::Punct && (punct == ',' || punct == ')' || punct == '.' || punct == ';'));
        if (!glued)
            out_ += ' ';
        if (kind != Kind::Placeholder && punct != ',' && punct != ')')
            inList_ = InList::None;
        if (rows_ == Rows::AfterRow && punct != ',')
            rows_ = Rows::None;
        if (rows_ == Rows::Comma && punct != '(')
            rows_ = Rows::None;
        last_ = kind;
        lastPunct_ = punct;
        gap_ = false;
    }

    void OpenBracket(bool afterIn, bool afterValues)
    {
        if (afterIn) {
            inList_ = InList::Item;
            listStart_ = out_.size();
        }
        if (afterValues || rows_ == Rows::Comma) {
            rows_ = afterValues ? Rows::FirstRow : Rows::ExtraRow;
            depth_ = 0;
            places_ = 1;
        }
        if (rows_ == Rows::FirstRow || rows_ == Rows::ExtraRow)
            ++depth_;
    }

    void CloseBracket()
    {
        if (inList_ == InList::Comma) {
            out_.resize(listStart_);
            out_ += "?)";
        }
        inList_ = InList::None;
        if ((rows_ != Rows::FirstRow && rows_ != Rows::ExtraRow) || --depth_ > 0)
            return;
        // A row like the one before it is the same row again.
        if (rows_ == Rows::ExtraRow && places_ == rowPlaces_)
            out_.resize(extraStart_);
        rowPlaces_ = places_;
        rows_ = Rows::AfterRow;
    }

    void Comma()
    {
        inList_ = inList_ == InList::Comma ? InList::Item : InList::None;
        if ((rows_ == Rows::FirstRow || rows_ == Rows::ExtraRow) && depth_ == 1)
            ++places_;
        if (rows_ == Rows::AfterRow) {
            extraStart_ = out_.size() - 1;
            rows_ = Rows::Comma;
        }
    }

    std::string_view LastWord() const { return std::string_view(out_).substr(lastWordStart_); }

    void DropTrailingSemicolons()
    {
        while (!out_.empty() && (out_.back() == ';' || out_.back() == ' '))
            out_.pop_back();
    }

    std::string_view in_;
    std::size_t at_ = 0;
    std::string &out_;

    Kind last_ = Kind::None;
    // Blanks or comments stand between the last token and the next.
    bool gap_ = false;
    char lastPunct_ = '\0';
    std::size_t lastWordStart_ = 0;

    InList inList_ = InList::None;
    std::size_t listStart_ = 0;

    Rows rows_ = Rows::None;
    int depth_ = 0;
    int places_ = 0;
    int rowPlaces_ = 0;
    std::size_t extraStart_ = 0;
};

} // namespace

void NormaliseStatement(std::string_view statement, std::string &out)
{
    Normaliser(statement, out).Run();
}

std::string NormaliseStatement(std::string_view statement)
{
    std::string out;
    NormaliseStatement(statement, out);
    return out;
}
