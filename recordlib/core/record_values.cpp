/*
 * Keeps a record's values in one byte vector: a kind byte per column, padded to a multiple of 8,
 * then an 8-byte payload per column, then the texts one after another. A payload holds a number's
 * bits, 1 or 0 for a Boolean, or a text's offset and length within the same vector. set picks the
 * kind from the runtime type and get rebuilds the value from kind and payload. Any other type goes
 * into a side list keyed by column. A replaced text's bytes stay in the block and are counted in
 * unusedText_ until compactTexts rebuilds the vector.
 */
#include "record_values.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tessadeck::frame {

namespace {

// The value's bytes go into the low bytes of a zeroed word, and fromBits reads the same bytes
// back, so a 16-bit Integer or a double round-trips exactly whatever the byte order.
template <class T>
uint64_t bitsOf(T value) {
    static_assert(sizeof(T) <= sizeof(uint64_t));
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

template <class T>
T fromBits(uint64_t bits) {
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A text's place in the block: its offset in the low half, its length in the high half.
uint64_t textPlace(size_t offset, size_t length) { return uint64_t(offset) | uint64_t(length) << 32; }
// The offset is in the low 32 bits and the length in the high 32; setText and appendText keep both
// below 2^32 before a place is made.
size_t offsetOf(uint64_t place) { return static_cast<uint32_t>(place); }
size_t lengthOf(uint64_t place) { return static_cast<size_t>(place >> 32); }

}  // namespace

// Example: 10 columns give payloadStart (10+7)&~7 = 16, so fixed is 16 + 80 = 96 zero bytes, with
// 120 reserved.
RecordValues::RecordValues(size_t columns) : columns_(static_cast<uint16_t>(columns)) {
    if (columns > UINT16_MAX) throw std::length_error("a record of more than 65535 columns");
    // Kind Empty is 0 and so is every payload. A record's first texts follow at once, so the
    // block comes with room for them: a quarter more, as when the texts outgrow it.
    const size_t fixed = payloadStart() + 8 * columns;
    block_.reserve(fixed + fixed / 4);
    block_.assign(fixed, '\0');
}

bool RecordValues::isEmpty(size_t column) const noexcept { return kindOf(column) == Kind::Empty; }

vb::VarType RecordValues::type(size_t column) const noexcept {
    switch (kindOf(column)) {
        case Kind::Empty: return vb::VarType::Empty;
        case Kind::Null: return vb::VarType::Null;
        case Kind::Integer: return vb::VarType::Integer;
        case Kind::Long: return vb::VarType::Long;
        case Kind::Double: return vb::VarType::Double;
        case Kind::Date: return vb::VarType::Date;
        case Kind::Boolean: return vb::VarType::Boolean;
        case Kind::Text: return vb::VarType::String;
        // setPayload erases a column's side entry whenever it leaves Other, so at most one entry
        // matches here.
        case Kind::Other:
            for (const auto& [at, value] : *others_)
                if (at == column) return value.type();
            break;
    }
    return vb::VarType::Empty;
}

std::string_view RecordValues::textOf(size_t column) const noexcept {
    const uint64_t place = payload(column);
    return {block_.data() + offsetOf(place), lengthOf(place)};
}

bool RecordValues::isEmptyValue(size_t column) const noexcept {
    switch (kindOf(column)) {
        case Kind::Empty:
        case Kind::Null: return true;
        // A text counts as empty only when its length is zero, matching Empty and Null.
        case Kind::Text: return lengthOf(payload(column)) == 0;
        default: return false;
    }
}

uint64_t RecordValues::payload(size_t column) const noexcept {
    uint64_t bits;
    // memcpy reads the payload because the char vector's data has no guaranteed 8-byte alignment.
    std::memcpy(&bits, block_.data() + payloadAt(column), sizeof bits);
    return bits;
}

vb::Variant RecordValues::get(size_t column) const {
    const uint64_t bits = payload(column);
    switch (kindOf(column)) {
        case Kind::Empty: return {};
        case Kind::Null: return vb::Null;
        case Kind::Integer: return fromBits<int16_t>(bits);
        case Kind::Long: return fromBits<int32_t>(bits);
        case Kind::Double: return fromBits<double>(bits);
        case Kind::Date: return vb::Date{fromBits<double>(bits)};
        // Booleans are stored as 1 or 0 by set, so any nonzero payload reads as True.
        case Kind::Boolean: return bits != 0;
        case Kind::Text: return std::string(block_.data() + offsetOf(bits), lengthOf(bits));
        case Kind::Other:
            for (const auto& [at, value] : *others_)
                if (at == column) return value;
            break;
    }
    return {};
}

void RecordValues::setPayload(size_t column, Kind kind, uint64_t value) {
    const Kind old = kindOf(column);
    // The old text's bytes are counted as unused before its place is overwritten; when a number
    // replaces a text, compaction waits until the next setText that appends.
    if (old == Kind::Text) unusedText_ += static_cast<uint32_t>(lengthOf(payload(column)));
    if (old == Kind::Other)
        std::erase_if(*others_, [&](const auto& entry) { return entry.first == column; });
    block_[column] = static_cast<char>(kind);
    std::memcpy(block_.data() + payloadAt(column), &value, sizeof value);
}

void RecordValues::setText(size_t column, const std::string& text) {
    if (text.size() > UINT32_MAX) throw std::length_error("a text of more than 4 GiB in a record");
    // Example: "hello" replaced by "hi" writes 2 bytes at the same offset, adds 3 to unusedText_
    // and stores length 2, with no append.
    if (kindOf(column) == Kind::Text) {
        // A text no longer than the one it replaces takes its place.
        const uint64_t place = payload(column);
        if (text.size() <= lengthOf(place)) {
            std::memcpy(block_.data() + offsetOf(place), text.data(), text.size());
            unusedText_ += static_cast<uint32_t>(lengthOf(place) - text.size());
            const uint64_t shorter = textPlace(offsetOf(place), text.size());
            std::memcpy(block_.data() + payloadAt(column), &shorter, sizeof shorter);
            return;
        }
    }
    // The text is appended before setPayload so the old text's length is still readable and
    // counted as unused; offsets rather than pointers survive the append's reallocation.
    const size_t offset = appendText(text);
    setPayload(column, Kind::Text, textPlace(offset, text.size()));
    compactTexts();
}

size_t RecordValues::appendText(const std::string& text) {
    const size_t offset = block_.size();
    if (offset + text.size() > UINT32_MAX) throw std::length_error("a record of more than 4 GiB");
    const size_t needed = offset + text.size();
    // Growth is a quarter over the need: 1000 bytes needed reserves 1250, so the insert below does
    // not reallocate again.
    if (needed > block_.capacity()) block_.reserve(needed + needed / 4);
    block_.insert(block_.end(), text.begin(), text.end());
    return offset;
}

void RecordValues::compactTexts() {
    const size_t textStart = payloadStart() + 8 * size_t{columns_};
    const size_t textBytes = block_.size() - textStart;
    // Compacts only with at least 256 unused bytes that are also at least half the text area: 300
    // unused of 500 compacts, 300 of 700 does not.
    if (unusedText_ < 256 || unusedText_ * 2 < textBytes) return;
    std::vector<char> compact;
    compact.reserve(textStart + textBytes - unusedText_);
    compact.assign(block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(textStart));
    // Live texts are copied in column order, and each moved place is written into the new copy's
    // payload, so the old block is only read.
    for (size_t column = 0; column < columns_; ++column) {
        if (kindOf(column) != Kind::Text) continue;
        const uint64_t place = payload(column);
        const uint64_t moved = textPlace(compact.size(), lengthOf(place));
        const char* from = block_.data() + offsetOf(place);
        compact.insert(compact.end(), from, from + lengthOf(place));
        std::memcpy(compact.data() + payloadAt(column), &moved, sizeof moved);
    }
    block_ = std::move(compact);
    unusedText_ = 0;
}

void RecordValues::set(size_t column, const vb::Variant& value) {
    // Only set checks the column; the readers expect a column below size().
    if (column >= columns_) throw std::out_of_range("no such column in the record");
    switch (value.type()) {
        case vb::VarType::Empty: setPayload(column, Kind::Empty, 0); return;
        case vb::VarType::Null: setPayload(column, Kind::Null, 0); return;
        case vb::VarType::Integer: setPayload(column, Kind::Integer, bitsOf(value.toInteger())); return;
        case vb::VarType::Long: setPayload(column, Kind::Long, bitsOf(value.toLong())); return;
        case vb::VarType::Double: setPayload(column, Kind::Double, bitsOf(value.toDouble())); return;
        case vb::VarType::Date: setPayload(column, Kind::Date, bitsOf(value.toDate().serial)); return;
        case vb::VarType::Boolean: setPayload(column, Kind::Boolean, value.toBool() ? 1 : 0); return;
        case vb::VarType::String: setText(column, value.str()); return;
        default: break;
    }
    // The kind is set first, which drops any earlier side entry for this column, so the value
    // appended next is the column's only entry; the list is created on first use.
    setPayload(column, Kind::Other, 0);
    if (!others_) others_ = std::make_unique<std::vector<std::pair<size_t, vb::Variant>>>();
    others_->emplace_back(column, value);
}

}  // namespace tessadeck::frame
