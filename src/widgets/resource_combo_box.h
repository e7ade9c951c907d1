#pragma once

#include <QComboBox>

// The frame and title lists: each item is a display name, blanks, and the
// file's path after them, kept out of sight beyond the box's right edge. The
// open list stays as wide as the box, so it hides the path too, where a
// plain combo box would widen its list to the longest item's text.
class ResourceComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override;
};
