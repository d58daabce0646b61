/*
 * Splits marked-up text into code points and a parallel list of colours. Parse walks the decoded
 * text once and keeps the open colours on a stack whose top colours the next character. MatchTag
 * recognises a tag and ParseColor reads its value; a failure in either leaves the characters as
 * visible text.
 */
#include "engine/ui/RichText.h"

#include <cctype>

#include "engine/ui/Font.h"

namespace Tarnwick {

namespace {

constexpr size_t kMaxDepth = 32;  // deeper nesting is shown as text

int HexDigit(uint32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

bool ParseColor(const std::u32string& v, Color& out) {
    if (!v.empty() && v[0] == '#') {
        if (v.size() != 7 && v.size() != 9) return false;
        float c[4] = {1.f, 1.f, 1.f, 1.f};
        // Each step reads two digits after the '#'. "#ff8000" gives 1, 128 / 255 = 0.502 and 0,
        // and alpha stays 1 because only nine-character values reach the fourth slot.
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            int hi = HexDigit(v[i + 1]), lo = HexDigit(v[i + 2]);
            if (hi < 0 || lo < 0) return false;
            c[i / 2] = float(hi * 16 + lo) / 255.f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    static const struct {
        const char* name;
        Color color;
    } kNames[] = {{"red", {1, 0, 0, 1}},        {"green", {0, 1, 0, 1}},   {"blue", {0, 0, 1, 1}},
                  {"yellow", {1, 0.92f, 0.016f, 1}}, {"white", {1, 1, 1, 1}}, {"black", {0, 0, 0, 1}},
                  {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.5f, 0, 1}}};
    for (auto& n : kNames) {
        std::string name(n.name);
        if (v.size() != name.size()) continue;
        bool same = true;
        // Letter case is ignored. The test below 128 comes first because tolower is undefined for
        // values outside the unsigned char range.
        for (size_t i = 0; i < v.size() && same; ++i) same = v[i] < 128 && std::tolower(int(v[i])) == name[i];
        if (same) {
            out = n.color;
            return true;
        }
    }
    return false;
}

// The tag starting at cps[at] ('<'): its length, and for an opening tag its colour.
size_t MatchTag(const std::vector<uint32_t>& cps, size_t at, bool& closing, Color& color) {
    size_t end = at + 1;
    while (end < cps.size() && cps[end] != '>' && cps[end] != '<' && end - at < 40) ++end;
    // The '>' must come within 40 code points and before another '<'. A result of 0 means no tag.
    if (end >= cps.size() || cps[end] != '>') return 0;
    std::u32string body(cps.begin() + long(at) + 1, cps.begin() + long(end));
    if (body == U"/color") {
        closing = true;
        return end - at + 1;
    }
    if (body.rfind(U"color=", 0) != 0) return 0;
    std::u32string value = body.substr(6);
    // Accepts the value in double quotes too; the size test keeps a lone quote from counting as a
    // pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (!ParseColor(value, color)) return 0;
    closing = false;
    return end - at + 1;
}

}  // namespace

RichText RichText::Parse(const std::string& utf8, bool tags) {
    RichText out;
    std::vector<uint32_t> cps = DecodeUtf8(utf8);
    if (!tags) {
        out.codepoints = std::move(cps);
        out.colors.assign(out.codepoints.size(), Color::White());
        return out;
    }
    out.codepoints.reserve(cps.size());
    out.colors.reserve(cps.size());
    std::vector<Color> stack;
    for (size_t i = 0; i < cps.size();) {
        if (cps[i] == '<') {
            bool closing = false;
            Color c;
            if (size_t n = MatchTag(cps, i, closing, c); n > 0) {
                // A closing tag with no open colour falls through and is shown as typed.
                if (closing && !stack.empty()) {
                    stack.pop_back();
                    i += n;
                    continue;
                }
                if (!closing && stack.size() < kMaxDepth) {
                    stack.push_back(c);
                    i += n;
                    continue;
                }
            }
        }
        // Only this one character is output, and scanning resumes right after it, so
        // "<<color=red>" shows one "<" and still opens the colour. Both lists grow together to
        // stay the same length.
        out.codepoints.push_back(cps[i]);
        out.colors.push_back(stack.empty() ? Color::White() : stack.back());
        ++i;
    }
    return out;
}

}  // namespace Tarnwick
