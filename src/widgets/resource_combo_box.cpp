#include "widgets/resource_combo_box.h"

#include <QAbstractItemView>

void ResourceComboBox::showPopup()
{
    QComboBox::showPopup();
    // The list's window, placed by QComboBox: narrowed back to the box, from
    // the box's left edge.
    QWidget* popup = view()->window();
    if (popup == window() || popup->width() <= width())
        return;
    const QPoint left = mapToGlobal(QPoint(0, 0));
    popup->setGeometry(left.x(), popup->y(), width(), popup->height());
}
