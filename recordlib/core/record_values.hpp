#pragma once
// The values of one record, one per column, kept in a single block of memory: a staged transfer
// holds every card of the deck, and each card's rows, as records at once, so a record's size is
// what a large company file costs. A runtime value is 40 bytes and a text of more than 15
// characters another block; here each column takes 9 bytes (its kind and 8 bytes of number, or
// where its text lies) and the texts follow one another in the same block. Values neither Empty,
// Null, a number, a date, a Boolean nor a text (an object, a missing argument) are kept as runtime
// values beside the block. Every value reads back exactly as it was set: same type, same content.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vb/variant.hpp"

namespace tessadeck::frame {

class RecordValues {
public:
    // `columns` values, all Empty. At most 65535 columns.
    explicit RecordValues(size_t columns);

    size_t size() const noexcept { return columns_; }
    vb::Variant get(size_t column) const;
    void set(size_t column, const vb::Variant& value);
    bool isEmpty(size_t column) const noexcept;
    // The type get(column) would give, and whether its value is empty as vb::isEmptyValue
    // tells (Empty, Null or the empty text), both without making the value.
    vb::VarType type(size_t column) const noexcept;
    bool isEmptyValue(size_t column) const noexcept;
    // The text of a column whose type is String, where it lies (valid until the record changes).
    std::string_view textOf(size_t column) const noexcept;

private:
    enum class Kind : uint8_t { Empty, Null, Integer, Long, Double, Date, Boolean, Text, Other };

    Kind kindOf(size_t column) const noexcept { return static_cast<Kind>(block_[column]); }
    size_t payloadAt(size_t column) const noexcept { return payloadStart() + 8 * column; }
    size_t payloadStart() const noexcept { return (columns_ + 7) & ~size_t{7}; }
    uint64_t payload(size_t column) const noexcept;
    void setPayload(size_t column, Kind kind, uint64_t value);
    void setText(size_t column, const std::string& text);
    // Appends `text` to the block; the block grows by a quarter more than it needs, not double.
    size_t appendText(const std::string& text);
    // Drops the texts no column points at any more, once they outweigh the texts in use.
    void compactTexts();

    uint16_t columns_;
    uint32_t unusedText_ = 0;  // bytes of the text area that no column points at
    std::vector<char> block_;  // kinds, then payloads (aligned to 8), then texts
    std::unique_ptr<std::vector<std::pair<size_t, vb::Variant>>> others_;
};

}  // namespace tessadeck::frame
