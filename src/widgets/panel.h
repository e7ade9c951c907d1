#pragma once

#include <QColor>
#include <QLabel>

// The colour for text on `background`: black or white, whichever contrasts
// more by the relative luminance of sRGB (WCAG 2). Either gives at least
// 4.58 : 1 on any background.
QColor ReadableTextOn(const QColor& background);

// A flat panel with a centred caption and a background colour, as used for
// the headers of the tabs and for the colour swatches. A click on it raises
// Clicked, as do the click keys when it has the focus (click_keys.h);
// children may be placed on it like on any widget.
class Panel : public QLabel {
    Q_OBJECT
public:
    explicit Panel(const QString& caption = {}, QWidget* parent = nullptr);

    QColor Color() const { return m_color; }
    // The background; the caption takes ReadableTextOn it, unless
    // SetFontColor has chosen the caption's colour.
    void SetColor(const QColor& color);
    void SetFontColor(const QColor& color);

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color {Qt::lightGray};
    bool m_fontColorChosen = false;
};
