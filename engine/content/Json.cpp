/*
 * Turns JSON text into a tree of JsonValue nodes by recursive descent, in one forward pass over
 * the bytes. ParseJson builds a Parser whose Run skips blanks, parses one root value and then
 * insists that nothing but blanks or comments follows. ParseValue picks a routine by the first
 * character, and arrays and objects call it back one level deeper. The routines share a cursor, a
 * line counter and one error slot, and a false return unwinds the recursion to Run. Finished
 * children are gathered in scratch lists kept per depth and moved into their parent when its
 * bracket closes.
 */
#include "engine/content/Json.h"

#include <charconv>
#include <cstdlib>
#include <deque>
#include <unordered_set>

#include "engine/core/Utf8.h"

namespace Tarnwick {

JsonValue::JsonValue() = default;
JsonValue::~JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;

// A linear search, so its cost grows with the number of members. On anything but an object it
// answers as for a missing key. The pointer leads into `members` and is good only until that list
// changes or the value is destroyed.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (kind != Kind::Object) return nullptr;
    for (auto& [k, v] : members)
        if (k == key) return &v;
    return nullptr;
}

// The article is part of the name, so that it drops straight into a message such as "expected a
// number".
const char* JsonValue::KindName(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "a boolean";
        case Kind::Number:
            return "a number";
        case Kind::String:
            return "a string";
        case Kind::Array:
            return "an array";
        case Kind::Object:
            return "an object";
    }
    return "?";
}

namespace {

// Good for one Run, since the cursor and the error are not reset. Each Parse routine starts with
// `pos_` on the first character of its value and, on success, leaves it just past the last one;
// skipping the blanks around a value is up to its caller.
class Parser {
public:
    Parser(std::string_view text, int max_depth) : s_(text), max_depth_(max_depth) {}

    JsonParseResult Run() {
        JsonParseResult r;
        auto v = std::make_unique<JsonValue>();
        SkipSpace();
        if (ParseValue(*v, 0)) {
            SkipSpace();
            if (pos_ < s_.size()) Fail("unexpected text after the JSON value");
        }
        if (!error_.empty()) {
            r.error = error_;
            r.line = err_line_;
            r.column = err_col_;
            return r;
        }
        r.value = std::move(v);
        return r;
    }

private:
    // Keeps the first error only, so whatever callers report while unwinding cannot hide the
    // cause. Returns false to let a caller fail and return in one statement. Columns count bytes
    // from 1, not characters.
    bool Fail(const std::string& msg) {
        if (error_.empty()) {
            error_ = msg;
            err_line_ = line_;
            err_col_ = static_cast<int>(pos_ - line_start_) + 1;
        }
        return false;
    }

    // The one place that counts lines, which works because no other token may contain a line
    // break. A `//` comment stops before its '\n', so the next round counts it. "\r\n" counts
    // once, through its '\n'.
    void SkipSpace() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                line_start_ = ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
                pos_ += 2;
                while (pos_ + 1 < s_.size() && !(s_[pos_] == '*' && s_[pos_ + 1] == '/')) {
                    if (s_[pos_] == '\n') {
                        ++line_;
                        line_start_ = pos_ + 1;
                    }
                    ++pos_;
                }
                if (pos_ + 1 >= s_.size()) {
                    // With the cursor at the end, callers stop at their end-of-text checks; as
                    // this returns nothing, ParseValue also looks at `error_` before it starts.
                    pos_ = s_.size();
                    Fail("unterminated comment");
                    return;
                }
                pos_ += 2;
            } else {
                break;
            }
        }
    }

    void Mark(JsonValue& v) {
        v.line = line_;
        v.column = static_cast<int>(pos_ - line_start_) + 1;
    }

    // The root has depth 0 and each container passes on its own depth plus one. The check comes
    // before any descent, which bounds the use of the call stack. With a limit of 1, `[1]` and
    // `[[]]` pass but `[[1]]` fails, as its number would stand at depth 2.
    bool ParseValue(JsonValue& v, int depth) {
        if (!error_.empty()) return false;
        if (depth > max_depth_) return Fail("nesting too deep");
        Mark(v);
        if (pos_ >= s_.size()) return Fail("unexpected end of file");
        char c = s_[pos_];
        switch (c) {
            case '{':
                return ParseObject(v, depth);
            case '[':
                return ParseArray(v, depth);
            case '"':
                v.kind = JsonValue::Kind::String;
                return ParseString(v.string);
            case 't':
                return Literal("true", v, JsonValue::Kind::Bool, true);
            case 'f':
                return Literal("false", v, JsonValue::Kind::Bool, false);
            case 'n':
                return Literal("null", v, JsonValue::Kind::Null, false);
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(v);
                return Fail(std::string("unexpected character '") + c + "'");
        }
    }

    // Does not look at what follows the word: in `truex` the `true` is taken, and the caller then
    // rejects the `x`. Near the end of the text `substr` gives a shorter piece, which simply does
    // not match.
    bool Literal(std::string_view word, JsonValue& v, JsonValue::Kind kind, bool b) {
        if (s_.substr(pos_, word.size()) != word) return Fail("invalid literal");
        pos_ += word.size();
        v.kind = kind;
        v.boolean = b;
        return true;
    }

    // Finds the extent of the number first and converts it afterwards. Each `digits` call must
    // take at least one digit, so `-`, `1.` and `1e` fail. `is_integer` follows the spelling and
    // not the value: `1.0` and `1e3` are not integers.
    bool ParseNumber(JsonValue& v) {
        size_t start = pos_;
        bool integer = true;
        if (s_[pos_] == '-') ++pos_;
        auto digits = [&] {
            size_t d = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
            return pos_ > d;
        };
        if (!digits()) return Fail("invalid number");
        if (pos_ < s_.size() && s_[pos_] == '.') {
            integer = false;
            ++pos_;
            if (!digits()) return Fail("invalid number");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            integer = false;
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (!digits()) return Fail("invalid number");
        }
        v.kind = JsonValue::Kind::Number;
        v.is_integer = integer;
        // Correctly rounded, like strtod, without a copy; strtod only for what overflows or
        // underflows, whose results (infinity, zero or a subnormal) from_chars does not give.
        const char* first = s_.data() + start;
        const char* last = s_.data() + pos_;
        auto [end, ec] = std::from_chars(first, last, v.number);
        if (ec != std::errc() || end != last) {
            // strtod needs a terminating null, which a view into the text does not have. A number
            // too large, such as `1e999`, becomes infinity and is not an error.
            std::string text(first, last);
            v.number = std::strtod(text.c_str(), nullptr);
        }
        return true;
    }

    // Expects the cursor just past the `u` and takes exactly four digits, the highest first:
    // `00e9` builds 0, 0, 0xE, 0xE9.
    bool Hex4(uint32_t& out) {
        if (pos_ + 4 > s_.size()) return Fail("invalid \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= c - '0';
            else if (c >= 'a' && c <= 'f')
                out |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                out |= c - 'A' + 10;
            else
                return Fail("invalid \\u escape");
        }
        return true;
    }

    // Appends to `out`, which callers pass empty. Testing single bytes is enough even in UTF-8
    // text, because the bytes of a multi-byte character never equal a quote, a backslash or a line
    // break.
    bool ParseString(std::string& out) {
        ++pos_;  // opening quote
        while (true) {
            // A run of plain characters at once.
            size_t run = pos_;
            while (run < s_.size() && s_[run] != '"' && s_[run] != '\\' && s_[run] != '\n') ++run;
            out.append(s_.data() + pos_, run - pos_);
            pos_ = run;
            if (pos_ >= s_.size()) return Fail("unterminated string");
            char c = s_[pos_++];
            if (c == '"') return true;
            // Refusing a raw line break also keeps `line_` right, as nothing here would count it.
            if (c == '\n') return Fail("line break inside a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return Fail("unterminated string");
            char e = s_[pos_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    uint32_t cp;
                    if (!Hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00 && pos_ + 1 < s_.size() && s_[pos_] == '\\' &&
                        s_[pos_ + 1] == 'u') {
                        size_t next = pos_;
                        pos_ += 2;
                        uint32_t lo;
                        if (!Hex4(lo)) return false;
                        if (lo >= 0xDC00 && lo < 0xE000)
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                        else
                            pos_ = next;  // not the second half of a pair: that escape stands alone
                    }
                    // A surrogate without its partner has no UTF-8 form.
                    if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    return Fail("invalid escape in string");
            }
        }
    }

    // A comma always leads back to ParseValue, so `[1,]` fails on its `]`. The early return for
    // `[]` is the only way to an empty array.
    bool ParseArray(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::Array;
        ++pos_;
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == ']') {
            ++pos_;
            return true;
        }
        // The items gather in this depth's scratch list and move out at once into a list of
        // their exact size: one allocation per array instead of one per doubling.
        std::vector<JsonValue>& scratch = Scratch(item_scratch_, depth);
        const size_t first = scratch.size();
        while (true) {
            SkipSpace();
            scratch.emplace_back();
            // The reference to the last item stays valid during this call because deeper values
            // use the lists of their own depths and never grow this one.
            if (!ParseValue(scratch.back(), depth + 1)) return false;
            SkipSpace();
            if (pos_ >= s_.size()) return Fail("unterminated array");
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == ']') {
                ++pos_;
                MoveOut(scratch, first, v.items);
                return true;
            }
            return Fail("expected ',' or ']' in array");
        }
    }

    // Whether an object already has this key. A few keys are compared one by one; past that a set
    // takes over, so that a file with a huge object costs time in proportion to its size.
    static bool Duplicate(const std::vector<std::pair<std::string, JsonValue>>& scratch, size_t first,
                          const std::string& key, std::unordered_set<std::string>& keys) {
        constexpr size_t kCompared = 16;
        const size_t count = scratch.size() - first;
        if (count < kCompared) {
            for (size_t m = first; m < scratch.size(); ++m)
                if (scratch[m].first == key) return true;
            return false;
        }
        // The first call with 16 members finds the set empty and fills it with their keys. From
        // then on the insert below both tests and records each new key, so this must be called
        // once per key, before the key joins the scratch list.
        if (keys.empty())
            for (size_t m = first; m < scratch.size(); ++m) keys.insert(scratch[m].first);
        return !keys.insert(key).second;
    }

    // A deque, so that growing it for a deeper level leaves the lists of the levels above in place.
    template <typename T>
    static std::vector<T>& Scratch(std::deque<std::vector<T>>& by_depth, int depth) {
        // May add more than one list: in `{"a":[1]}` the array stands at depth 1, so the item
        // lists grow to two and the one for depth 0 stays empty.
        if (by_depth.size() <= static_cast<size_t>(depth)) by_depth.resize(static_cast<size_t>(depth) + 1);
        return by_depth[static_cast<size_t>(depth)];
    }

    // Moves the entries from `first` on into `out`, in order. Shrinking the scratch list
    // afterwards keeps its capacity, which the next container at this depth reuses.
    template <typename T>
    static void MoveOut(std::vector<T>& scratch, size_t first, std::vector<T>& out) {
        out.reserve(scratch.size() - first);
        for (size_t i = first; i < scratch.size(); ++i) out.push_back(std::move(scratch[i]));
        scratch.resize(first);
    }

    // Members keep the order of the text, and each value's position is that of the value, not of
    // its key. On failure the half-filled scratch entries stay behind, which does no harm as the
    // parser stops there.
    bool ParseObject(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::Object;
        ++pos_;
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == '}') {
            ++pos_;
            return true;
        }
        std::vector<std::pair<std::string, JsonValue>>& scratch = Scratch(member_scratch_, depth);
        const size_t first = scratch.size();
        std::unordered_set<std::string> keys;  // the keys so far, once there are many
        while (true) {
            SkipSpace();
            // This also refuses a trailing comma, since a `}` after it is no key.
            if (pos_ >= s_.size() || s_[pos_] != '"') return Fail("expected a key string in object");
            std::string key;
            if (!ParseString(key)) return false;
            // Must run before the key is moved into the scratch list; afterwards the key would
            // match its own entry.
            if (Duplicate(scratch, first, key, keys)) return Fail("duplicate key \"" + key + "\"");
            SkipSpace();
            if (pos_ >= s_.size() || s_[pos_] != ':') return Fail("expected ':' after key");
            ++pos_;
            SkipSpace();
            scratch.emplace_back(std::move(key), JsonValue());
            if (!ParseValue(scratch.back().second, depth + 1)) return false;
            SkipSpace();
            if (pos_ >= s_.size()) return Fail("unterminated object");
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == '}') {
                ++pos_;
                MoveOut(scratch, first, v.members);
                return true;
            }
            return Fail("expected ',' or '}' in object");
        }
    }

    // A view, not a copy: the text must outlive Run.
    std::string_view s_;
    int max_depth_;
    // Values of the arrays and objects being read, one list per nesting depth, reused.
    std::deque<std::vector<JsonValue>> item_scratch_;
    std::deque<std::vector<std::pair<std::string, JsonValue>>> member_scratch_;
    // Byte offset of the next unread character, never beyond the size of the text.
    size_t pos_ = 0;
    int line_ = 1;
    // Offset of the first byte of the current line, from which columns are computed.
    size_t line_start_ = 0;
    // Empty means no error so far, so each message given to Fail must have text.
    std::string error_;
    int err_line_ = 0;
    int err_col_ = 0;
};

}  // namespace

// The tree owns copies of its strings, so the text may go once this returns. With `max_depth` 0,
// plain values and empty containers still parse.
JsonParseResult ParseJson(std::string_view text, int max_depth) {
    return Parser(text, max_depth).Run();
}

}  // namespace Tarnwick
