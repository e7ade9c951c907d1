/*
 * Hands the image to Qt's clipboard, not X11's mouse selection.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void CopyImageToClipboard(const QImage& image)
{
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}
