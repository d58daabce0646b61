#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tarnwick {

// A JSON document tree that remembers where each value stood, so that content errors can
// name the line. Objects keep their keys in file order.
class JsonValue {
public:
    enum class Kind : uint8_t { Null, Bool, Number, String, Array, Object };

    // Out of line: the members hold JsonValue itself, which is complete only after the class
    // (clang insists).
    JsonValue();
    ~JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;

    // The small fields share one word (a content tree holds a value per number it lists).
    Kind kind = Kind::Null;
    bool boolean = false;
    bool is_integer = false;  // written without fraction or exponent
    int line = 0;
    int column = 0;
    double number = 0;
    std::string string;
    std::vector<JsonValue> items;                            // Array
    std::vector<std::pair<std::string, JsonValue>> members;  // Object

    bool IsNull() const { return kind == Kind::Null; }
    bool IsBool() const { return kind == Kind::Bool; }
    bool IsNumber() const { return kind == Kind::Number; }
    bool IsString() const { return kind == Kind::String; }
    bool IsArray() const { return kind == Kind::Array; }
    bool IsObject() const { return kind == Kind::Object; }

    // Member of an object, or nullptr.
    const JsonValue* Find(std::string_view key) const;
    static const char* KindName(Kind kind);
};

struct JsonParseResult {
    std::unique_ptr<JsonValue> value;  // null on error
    std::string error;
    int line = 0;
    int column = 0;
};

// Strict JSON (RFC 8259) with bounds and depth checks; also accepts // and /* */ comments,
// which content authors like to leave in hand-written files.
JsonParseResult ParseJson(std::string_view text, int max_depth = 256);

}  // namespace Tarnwick
