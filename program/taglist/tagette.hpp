#pragma once
// Tagette: one item of a tag list, a tag with its value and a mark.
//
// A plain holder: it writes nothing and checks nothing. The list that serialises it
// (TagList) is where a text the format cannot hold is refused; texts put here directly
// are written back as they are.

#include <memory>
#include <string>
#include <string_view>

namespace taglist {

class Tagette {
public:
    // The tag, without its brackets and without the marker.
    const std::string& Tag() const noexcept { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    // The value, without its outer brackets; nested bracket groups are part of it.
    const std::string& Value() const noexcept { return value_; }
    void setValue(std::string value) { value_ = std::move(value); }

    // Marked items carry a "*" before their tag in the text form.
    bool Marked() const noexcept { return marked_; }
    void setMarked(bool marked) noexcept { marked_ = marked; }

    // Stored and returned; nothing else reads them.
    const std::string& FieldDelim() const noexcept { return fieldDelim_; }
    void setFieldDelim(std::string delim) { fieldDelim_ = std::move(delim); }
    const std::string& TextDelim() const noexcept { return textDelim_; }
    void setTextDelim(std::string delim) { textDelim_ = std::move(delim); }

    void Append(std::string_view text) { value_.append(text); }

private:
    std::string tag_;
    std::string value_;
    bool marked_ = false;
    std::string fieldDelim_;
    std::string textDelim_;
};

// Items are shared like object references: the one handed out by TagList::Item is the one
// in the list, so changing it changes the list.
using TagetteRef = std::shared_ptr<Tagette>;

}  // namespace taglist
