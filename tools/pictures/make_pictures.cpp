// Draws the program's built-in pictures: frame images, weekday title strips,
// the border pattern, the clip decoration, the splash icon, the 16 x 16 icons
// and glyphs and the background of the layers panel.
//
//     make_pictures <pictures directory> <application icons directory>
//
// Its output is committed under resources/pictures and resources/icons; run tools/make-pictures.sh
// after changing a picture here. Random strokes use fixed seeds, so a run
// gives the same pictures on the same fonts.

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 1536; // colour half above, mask half below
constexpr int kFrameHalf = kFrameHeight / 2;
constexpr int kTitleWidth = 2052;
constexpr int kTitleHeight = 200;
constexpr int kTitleHalf = kTitleHeight / 2;
constexpr int kWeekdays = 7;
constexpr double kPi = 3.14159265358979323846;

QString g_outDir;

void Save(const QImage& image, const char* name, int quality = -1)
{
    const QString path = QDir(g_outDir).filePath(QString::fromLatin1(name));
    if (!image.save(path, nullptr, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s %dx%d\n", name, image.width(), image.height());
}

QImage NewImage(int w, int h, QColor fill)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// --- Frame images ---------------------------------------------------------
// White colour half; the mask half is white in the margins and black in the
// central window, so the photo shows through the window and the margins
// become a white border with an irregular inner edge.

struct Window {
    double left = 86, top = 74, right = kFrameWidth - 86, bottom = kFrameHalf - 74;
};

// The window's edges clockwise from the top left corner, each with its
// length and the unit normal that points into the window.
struct Edge {
    QPointF from, to, inward;
    double length = 0;
};

std::array<Edge, 4> WindowEdges(const Window& w)
{
    const QPointF corners[] = {{w.left, w.top}, {w.right, w.top}, {w.right, w.bottom}, {w.left, w.bottom}};
    std::array<Edge, 4> edges;
    for (int c = 0; c < 4; ++c) {
        Edge& e = edges[std::size_t(c)];
        e.from = corners[c];
        e.to = corners[(c + 1) % 4];
        const QPointF d = e.to - e.from;
        e.length = std::hypot(d.x(), d.y());
        e.inward = QPointF(-d.y() / e.length, d.x() / e.length);
    }
    return edges;
}

QImage FrameImage(const QImage& mask)
{
    QImage frame = NewImage(kFrameWidth, kFrameHeight, Qt::white);
    QPainter p(&frame);
    p.drawImage(0, kFrameHalf, mask);
    return frame;
}

// Brush strokes: the window's edge is painted with many overlapping dabs of
// a dry brush, some white ones reaching into the window, some black ones
// reaching out into the margin.
QImage HandCropMask()
{
    std::mt19937 rng(1001);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QImage mask = NewImage(kFrameWidth, kFrameHalf, Qt::white);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    const Window w;
    p.fillRect(QRectF(QPointF(w.left, w.top), QPointF(w.right, w.bottom)), Qt::black);

    // One stroke: a tapered band along the edge, with bristle streaks.
    auto stroke = [&](QPointF a, QPointF b, double width, QColor color) {
        const QPointF d = b - a;
        const double len = std::hypot(d.x(), d.y());
        const QPointF n(-d.y() / len, d.x() / len);
        QPainterPath path;
        path.moveTo(a);
        path.cubicTo(a + d * 0.3 + n * width * 0.6, b - d * 0.3 + n * width * 0.4, b);
        path.cubicTo(b - d * 0.3 - n * width * 0.5, a + d * 0.3 - n * width * 0.6, a);
        p.fillPath(path, color);
        const int bristles = 5 + int(unit(rng) * 6);
        for (int i = 0; i < bristles; ++i) {
            const double off = (unit(rng) - 0.5) * width * 1.4;
            QColor streak = color;
            streak.setAlphaF(0.25 + 0.5 * unit(rng));
            p.setPen(QPen(streak, 0.8 + unit(rng) * 1.8, Qt::SolidLine, Qt::RoundCap));
            const double s = unit(rng) * 0.3;
            const double e = 1.0 - unit(rng) * 0.3;
            p.drawLine(a + d * s + n * off, a + d * e + n * off * 0.8);
        }
        p.setPen(Qt::NoPen);
    };

    // Walk around the window; at each step lay a stroke roughly along the
    // edge, pushed in or out at random.
    const std::array<Edge, 4> edges = WindowEdges(w);
    for (int pass = 0; pass < 3; ++pass) {
        for (const Edge& e : edges) {
            const QPointF d = e.to - e.from;
            const double len = e.length;
            double t = -12.0 + unit(rng) * 10.0;
            while (t < len - 20.0) {
                const double strokeLen = std::min(40.0 + unit(rng) * 80.0, len + 12.0 - t);
                const double depth = (unit(rng) - 0.42) * 30.0;
                const bool white = depth > 0;
                const QPointF a = e.from + d * (t / len) + e.inward * depth;
                const QPointF b = e.from + d * ((t + strokeLen) / len) + e.inward * (depth + (unit(rng) - 0.5) * 14);
                QColor color = white ? QColor(255, 255, 255) : QColor(0, 0, 0);
                color.setAlphaF(0.55 + 0.45 * unit(rng));
                stroke(a, b, 6.0 + unit(rng) * 16.0, color);
                t += strokeLen * (0.35 + unit(rng) * 0.4);
            }
        }
    }
    return mask;
}

// Cross-hatched cuts: a knife has cut the window out in straight, slightly
// skewed strokes that overshoot at the corners, with fine hatched nicks
// along every edge.
QImage KnifeCropMask()
{
    std::mt19937 rng(2002);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QImage mask = NewImage(kFrameWidth, kFrameHalf, Qt::white);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    const Window w;

    // The window's outline as a polygon with many small saw-tooth notches.
    const std::array<Edge, 4> edges = WindowEdges(w);
    QPolygonF outline;
    for (const Edge& e : edges) {
        const QPointF d = e.to - e.from;
        for (double t = 0; t < e.length; t += 9.0 + unit(rng) * 14.0) {
            const double depth = (unit(rng) < 0.5 ? 1 : -1) * (2.0 + unit(rng) * 9.0);
            outline << e.from + d * (t / e.length) + e.inward * depth;
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(outline);

    // Hatched cuts across the edge: two families of short diagonal slashes.
    for (const Edge& e : edges) {
        const QPointF& a = e.from;
        const QPointF& b = e.to;
        const QPointF along = (b - a) / e.length;
        const QPointF& inward = e.inward;
        for (double t = -20; t < e.length + 20; t += 7.0 + unit(rng) * 6.0) {
            const QPointF at = a + along * t;
            const double reach = 10.0 + unit(rng) * 26.0;
            const double slant = (int(t) / 7 % 2 == 0 ? 1.0 : -1.0) * (0.6 + unit(rng) * 0.5);
            const QPointF from = at - inward * reach * 0.5 - along * slant * reach * 0.5;
            const QPointF to = at + inward * reach * 0.5 + along * slant * reach * 0.5;
            const bool cutIn = unit(rng) < 0.5;
            QColor color = cutIn ? QColor(0, 0, 0) : QColor(255, 255, 255);
            color.setAlphaF(0.7 + 0.3 * unit(rng));
            p.setPen(QPen(color, 1.2 + unit(rng) * 2.2, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(from, to);
        }
        // The long cut that overshoots the corner.
        QPen overshoot(QColor(0, 0, 0, 200), 2.0);
        p.setPen(overshoot);
        p.drawLine(a - along * (14 + unit(rng) * 20), b + along * (14 + unit(rng) * 20));
    }
    return mask;
}

// Soft blur: a rounded window whose edge fades from black to white over
// about sixty pixels.
QImage SoftCropMask()
{
    QImage mask = NewImage(kFrameWidth, kFrameHalf, Qt::white);
    const Window w;
    constexpr double kRadius = 70.0;
    constexpr double kFade = 64.0;
    for (int y = 0; y < kFrameHalf; ++y) {
        auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < kFrameWidth; ++x) {
            // Signed distance to the rounded rectangle, negative inside.
            const double cx = (w.left + w.right) / 2;
            const double cy = (w.top + w.bottom) / 2;
            const double hx = (w.right - w.left) / 2 - kRadius;
            const double hy = (w.bottom - w.top) / 2 - kRadius;
            const double qx = std::abs(x + 0.5 - cx) - hx;
            const double qy = std::abs(y + 0.5 - cy) - hy;
            const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
            const double dist = outside + std::min(std::max(qx, qy), 0.0) - kRadius;
            // Smoothstep from fully transparent well inside to opaque outside.
            double t = std::clamp((dist + kFade) / (2 * kFade), 0.0, 1.0);
            t = t * t * (3 - 2 * t);
            const int v = int(std::lround(255 * t));
            line[x] = qRgb(v, v, v);
        }
    }
    return mask;
}

// --- Weekday title strips ------------------------------------------------
// Seven equal fields, Sunday to Saturday; Sunday red, Saturday blue, the
// others black. Colours in rows 0..99, opacity as intensity in rows 100..199.

const std::array<const char*, kWeekdays> kDayNames {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

QColor DayColor(int day)
{
    if (day == 0) {
        return QColor(220, 20, 30);
    }
    if (day == kWeekdays - 1) {
        return QColor(20, 50, 210);
    }
    return QColor(20, 20, 20);
}

QRectF Field(int day)
{
    const double w = double(kTitleWidth) / kWeekdays;
    return {day * w, 0, w, double(kTitleHalf)};
}

// A title strip: `draw` paints the colour half (white ground) and the mask
// half (black ground, fully transparent), which are then stacked.
QImage TitleStrip(const std::function<void(QPainter& pc, QPainter& pm)>& draw)
{
    QImage colors = NewImage(kTitleWidth, kTitleHalf, Qt::white);
    QImage mask = NewImage(kTitleWidth, kTitleHalf, Qt::black);
    {
        QPainter pc(&colors);
        QPainter pm(&mask);
        draw(pc, pm);
    }
    QImage title = NewImage(kTitleWidth, kTitleHeight, Qt::black);
    QPainter p(&title);
    p.drawImage(0, 0, colors);
    p.drawImage(0, kTitleHalf, mask);
    return title;
}

// White block capitals on solid fields, the fields opaque with gaps between.
QImage ImpactTitle()
{
    return TitleStrip([](QPainter& pc, QPainter& pm) {
        pc.setRenderHint(QPainter::Antialiasing);
        pm.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("Nimbus Sans Narrow"));
        font.setBold(true);
        font.setPixelSize(64);
        font.setLetterSpacing(QFont::PercentageSpacing, 104);
        pc.setFont(font);
        constexpr double kGap = 5.0;
        for (int day = 0; day < kWeekdays; ++day) {
            const QRectF field = Field(day).adjusted(kGap, 10, -kGap, -10);
            pc.fillRect(field, DayColor(day));
            pm.fillRect(field, Qt::white);
            pc.setPen(Qt::white);
            pc.drawText(field, Qt::AlignCenter, QString::fromLatin1(kDayNames[day]).left(3).toUpper());
        }
    });
}

// Coloured script names; only the letters are opaque.
QImage HandTitle()
{
    return TitleStrip([](QPainter& pc, QPainter& pm) {
        QFont font(QStringLiteral("Z003"));
        font.setPixelSize(70);
        pc.setFont(font);
        pm.setFont(font);
        for (int day = 0; day < kWeekdays; ++day) {
            const QRectF field = Field(day);
            const QString name = QString::fromLatin1(kDayNames[day]);
            // The colour half is the day's colour everywhere in the field, so
            // the letters' antialiased edges blend with the photo, not with white.
            pc.fillRect(field, DayColor(day));
            pm.setPen(Qt::white);
            pm.drawText(field.adjusted(0, 4, 0, 0), Qt::AlignCenter, name);
        }
    });
}

// A square pixel face: 5 x 7 cells per capital, each cell a square block.
const char* PixelGlyph(QChar c)
{
    switch (c.toLatin1()) {
    case 'S':
        return "01111100001000001110000010000111110";
    case 'U':
        return "10001100011000110001100011000101110";
    case 'N':
        return "10001110011010110011100011000110001";
    case 'M':
        return "10001110111010110101100011000110001";
    case 'O':
        return "01110100011000110001100011000101110";
    case 'T':
        return "11111001000010000100001000010000100";
    case 'E':
        return "11111100001000011110100001000011111";
    case 'W':
        return "10001100011000110101101011101110001";
    case 'D':
        return "11110100011000110001100011000111110";
    case 'H':
        return "10001100011000111111100011000110001";
    case 'F':
        return "11111100001000011110100001000010000";
    case 'R':
        return "11110100011000111110101001001010001";
    case 'I':
        return "01110001000010000100001000010001110";
    case 'A':
        return "01110100011000111111100011000110001";
    default:
        return "00000000000000000000000000000000000";
    }
}

// Coloured names in the pixel face, each underlined with a row of blocks.
QImage UnderTitle()
{
    return TitleStrip([](QPainter& pc, QPainter& pm) {
        constexpr int kCell = 8; // block size
        constexpr int kBlock = 7; // drawn part of a block; one pixel of gap
        for (int day = 0; day < kWeekdays; ++day) {
            const QRectF field = Field(day);
            pc.fillRect(field, DayColor(day));
            const QString name = QString::fromLatin1(kDayNames[day]).left(3).toUpper();
            const int textWidth = int(name.size()) * 6 * kCell - kCell;
            const int x0 = int(field.center().x()) - textWidth / 2;
            const int y0 = 14;
            for (int i = 0; i < name.size(); ++i) {
                const char* bits = PixelGlyph(name[i]);
                for (int row = 0; row < 7; ++row) {
                    for (int col = 0; col < 5; ++col) {
                        if (bits[row * 5 + col] == '1') {
                            pm.fillRect(x0 + (i * 6 + col) * kCell, y0 + row * kCell, kBlock, kBlock, Qt::white);
                        }
                    }
                }
            }
            for (int col = -1; col < int(name.size()) * 6; ++col) {
                pm.fillRect(x0 + col * kCell, y0 + 8 * kCell + 2, kBlock, kBlock, Qt::white);
            }
        }
    });
}

// --- Tiles ----------------------------------------------------------------

// A light woven linen, opaque and seamless: every wave has a whole number
// of periods across the 128 pixels.
QImage LinenPattern()
{
    constexpr int kSize = 128;
    QImage tile = NewImage(kSize, kSize, Qt::white);
    std::mt19937 rng(3003);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::array<double, kSize> rowShade {};
    std::array<double, kSize> colShade {};
    for (int i = 0; i < kSize; ++i) {
        rowShade[std::size_t(i)] = unit(rng);
        colShade[std::size_t(i)] = unit(rng);
    }
    for (int y = 0; y < kSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < kSize; ++x) {
            const double weave = ((x / 2 + y / 2) % 2 == 0) ? rowShade[std::size_t(y)] : colShade[std::size_t(x)];
            const double wave = std::sin(2 * kPi * 3 * x / kSize) * std::cos(2 * kPi * 2 * y / kSize);
            const double v = 232 + 12 * weave + 5 * wave;
            line[x] = qRgb(int(std::clamp(v + 4, 0.0, 255.0)), int(std::clamp(v, 0.0, 255.0)),
                int(std::clamp(v - 14, 0.0, 255.0)));
        }
    }
    return tile;
}

// The layers panel's surface: a soft blue-grey diamond lattice.
QImage PanelBackground()
{
    constexpr int kSize = 128;
    QImage tile = NewImage(kSize, kSize, QColor(226, 230, 238));
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(210, 216, 228), 1.0));
    for (int i = -kSize; i <= 2 * kSize; i += 16) {
        p.drawLine(QPointF(i, 0), QPointF(i + kSize, kSize));
        p.drawLine(QPointF(i, kSize), QPointF(i + kSize, 0));
    }
    return tile;
}

// --- Clip decoration -----------------------------------------------------
// A black binder clip with silver handles, tilted.

constexpr int kClipWidth = 120;
constexpr int kClipHeight = 150;

void DrawClip(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(kClipWidth / 2.0, kClipHeight / 2.0 + 6);
    p.rotate(-18);

    // The two wire handles, folded up.
    QPainterPath handles;
    handles.moveTo(-30, 8);
    handles.lineTo(-24, -58);
    handles.quadTo(-24, -66, -16, -66);
    handles.lineTo(16, -66);
    handles.quadTo(24, -66, 24, -58);
    handles.lineTo(30, 8);
    QPainterPath inner;
    inner.moveTo(-20, 8);
    inner.lineTo(-15, -52);
    inner.quadTo(-15, -56, -11, -56);
    inner.lineTo(11, -56);
    inner.quadTo(15, -56, 15, -52);
    inner.lineTo(20, 8);
    QLinearGradient steel(-30, 0, 30, 0);
    steel.setColorAt(0.0, QColor(120, 124, 130));
    steel.setColorAt(0.45, QColor(238, 240, 244));
    steel.setColorAt(1.0, QColor(140, 144, 150));
    p.strokePath(handles, QPen(QBrush(steel), 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.strokePath(inner, QPen(QBrush(steel), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    // The body: a folded steel plate, wide at the jaws.
    QPainterPath body;
    body.moveTo(-42, 52);
    body.lineTo(-32, 0);
    body.quadTo(0, -10, 32, 0);
    body.lineTo(42, 52);
    body.quadTo(0, 60, -42, 52);
    QLinearGradient black(-42, 0, 42, 0);
    black.setColorAt(0.0, QColor(18, 18, 22));
    black.setColorAt(0.35, QColor(70, 72, 80));
    black.setColorAt(0.55, QColor(34, 34, 40));
    black.setColorAt(1.0, QColor(10, 10, 12));
    p.fillPath(body, black);
    // The rolled edges that hold the handles, and a shine along the top.
    p.setPen(QPen(QColor(90, 92, 100), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-31, 1), QPointF(-24, -2));
    p.drawLine(QPointF(24, -2), QPointF(31, 1));
    p.setPen(QPen(QColor(150, 152, 160, 160), 1.5));
    p.drawLine(QPointF(-26, 6), QPointF(22, 4));
    p.setPen(QPen(QColor(5, 5, 6), 2.0));
    p.drawLine(QPointF(-41, 52), QPointF(41, 52));
}

// The colour picture is the clip over white; the silhouette is the
// coverage of the same drawing, so the two always match.
QImage ClipPicture(bool silhouette)
{
    QImage drawn = NewImage(kClipWidth, kClipHeight, Qt::transparent);
    {
        QPainter p(&drawn);
        DrawClip(p);
    }
    QImage out = NewImage(kClipWidth, kClipHeight, Qt::white);
    if (silhouette) {
        for (int y = 0; y < kClipHeight; ++y) {
            for (int x = 0; x < kClipWidth; ++x) {
                const int a = qAlpha(drawn.pixel(x, y));
                out.setPixel(x, y, qRgb(a, a, a));
            }
        }
    } else {
        QPainter p(&out);
        p.drawImage(0, 0, drawn);
    }
    return out;
}

// --- Icons ----------------------------------------------------------------

QImage Icon(int size, const std::function<void(QPainter&)>& draw)
{
    QImage icon = NewImage(size, size, Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return icon;
}

// The program's icon, a landscape in a rounded frame, in a 32-unit box. The
// splash icon, the application icons at every size and the scalable icon
// are all drawn from these figures.
struct ProgramIconShape {
    static constexpr double kBox = 32;
    static constexpr QRectF kFrame {2, 2, 28, 28};
    static constexpr double kFrameRadius = 5;
    static constexpr double kFramePen = 1.5;
    static constexpr QRgb kFrameLine = 0xFFDCFAFF;
    static constexpr QRgb kSkyTop = 0xFF3CC8E6; // at y = 2
    static constexpr QRgb kSkyBottom = 0xFF145AAA; // at y = 30
    static constexpr QPointF kSun {22, 10};
    static constexpr double kSunRadius = 3.5;
    static constexpr QRgb kSunColor = 0xFFFFDC5A;
    static constexpr std::array<QPointF, 5> kHills {{{3, 27}, {11, 15}, {16, 21}, {20, 17}, {29, 27}}};
    static constexpr QRgb kHillColor = 0xFF1E7846;
};

void DrawProgramIcon(QPainter& p)
{
    using S = ProgramIconShape;
    QLinearGradient sky(0, S::kFrame.top(), 0, S::kFrame.bottom());
    sky.setColorAt(0, QColor::fromRgb(S::kSkyTop));
    sky.setColorAt(1, QColor::fromRgb(S::kSkyBottom));
    p.setPen(QPen(QColor::fromRgb(S::kFrameLine), S::kFramePen));
    p.setBrush(sky);
    p.drawRoundedRect(S::kFrame, S::kFrameRadius, S::kFrameRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(S::kSunColor));
    p.drawEllipse(S::kSun, S::kSunRadius, S::kSunRadius);
    p.setBrush(QColor::fromRgb(S::kHillColor));
    p.drawPolygon(S::kHills.data(), int(S::kHills.size()));
}

// Drawn on black, the splash's background, because the splash copies it
// opaquely.
QImage SplashIcon()
{
    return Icon(32, [](QPainter& p) {
        p.fillRect(QRect(0, 0, 32, 32), Qt::black);
        DrawProgramIcon(p);
    });
}

// The desktop's icon of the program at `size` pixels, on transparency.
QImage ApplicationIcon(int size)
{
    return Icon(size, [size](QPainter& p) {
        p.scale(size / ProgramIconShape::kBox, size / ProgramIconShape::kBox);
        DrawProgramIcon(p);
    });
}

// The same figures as SVG, for the desktop's scalable icon.
QString ApplicationIconSvg()
{
    using S = ProgramIconShape;
    auto hex = [](QRgb c) { return QColor::fromRgb(c).name(); };
    QString hills;
    for (const QPointF& point : S::kHills) {
        hills += QStringLiteral("%1,%2 ").arg(point.x()).arg(point.y());
    }
    return QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
        "  <defs>\n"
        "    <linearGradient id=\"sky\" x1=\"0\" y1=\"%3\" x2=\"0\" y2=\"%4\" gradientUnits=\"userSpaceOnUse\">\n"
        "      <stop offset=\"0\" stop-color=\"%5\"/>\n"
        "      <stop offset=\"1\" stop-color=\"%6\"/>\n"
        "    </linearGradient>\n"
        "  </defs>\n"
        "  <rect x=\"%2\" y=\"%3\" width=\"%7\" height=\"%8\" rx=\"%9\" fill=\"url(#sky)\" stroke=\"%10\" "
        "stroke-width=\"%11\"/>\n"
        "  <circle cx=\"%12\" cy=\"%13\" r=\"%14\" fill=\"%15\"/>\n"
        "  <polygon points=\"%16\" fill=\"%17\"/>\n"
        "</svg>\n")
        .arg(S::kBox)
        .arg(S::kFrame.left())
        .arg(S::kFrame.top())
        .arg(S::kFrame.bottom())
        .arg(hex(S::kSkyTop), hex(S::kSkyBottom))
        .arg(S::kFrame.width())
        .arg(S::kFrame.height())
        .arg(S::kFrameRadius)
        .arg(hex(S::kFrameLine))
        .arg(S::kFramePen)
        .arg(S::kSun.x())
        .arg(S::kSun.y())
        .arg(S::kSunRadius)
        .arg(hex(S::kSunColor), hills.trimmed(), hex(S::kHillColor));
}

// The desktop's icons of the program: fotavel-N.png for the hicolor theme's
// sizes and fotavel.svg, installed under the application's id.
void SaveApplicationIcons(const QString& dir)
{
    QDir().mkpath(dir);
    for (const int size : {16, 32, 48, 64, 128, 256, 512}) {
        const QString name = QStringLiteral("fotavel-%1.png").arg(size);
        if (!ApplicationIcon(size).save(QDir(dir).filePath(name))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(QDir(dir).filePath(name)));
            std::exit(1);
        }
        std::printf("%s %dx%d\n", qPrintable(name), size, size);
    }
    QFile svg(QDir(dir).filePath(QStringLiteral("fotavel.svg")));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(ApplicationIconSvg().toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        std::exit(1);
    }
    std::printf("fotavel.svg\n");
}

const QColor kInk(40, 44, 52);
const QColor kAccent(30, 110, 200);

void SaveIcons()
{
    Save(Icon(16,
             [](QPainter& p) {
                 p.setPen(QPen(kInk, 1));
                 p.setBrush(QColor(255, 255, 255));
                 p.drawRect(QRectF(1.5, 1.5, 9, 7));
                 p.setBrush(QColor(150, 190, 240, 220));
                 p.drawRect(QRectF(5.5, 6.5, 9, 7));
             }),
        "icon_free_resize.png");
    Save(Icon(16,
             [](QPainter& p) {
                 p.setPen(QPen(kInk, 1.6));
                 p.setBrush(Qt::NoBrush);
                 p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
                 p.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
                 p.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
                 p.setPen(QPen(QColor(120, 80, 0), 1));
                 p.setBrush(QColor(235, 185, 40));
                 p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
                 p.setPen(Qt::NoPen);
                 p.setBrush(kInk);
                 p.drawEllipse(QPointF(8, 10.5), 1.2, 1.2);
                 p.drawRect(QRectF(7.5, 10.5, 1, 2.5));
             }),
        "icon_padlock.png");
    Save(Icon(16,
             [](QPainter& p) {
                 p.setPen(QPen(kInk, 1.4));
                 p.drawLine(QPointF(8, 2), QPointF(8, 14));
                 p.drawLine(QPointF(2, 8), QPointF(14, 8));
                 p.setPen(Qt::NoPen);
                 p.setBrush(kInk);
                 p.drawPolygon(QPolygonF {{8, 0.5}, {11, 4}, {5, 4}});
                 p.drawPolygon(QPolygonF {{8, 15.5}, {11, 12}, {5, 12}});
                 p.drawPolygon(QPolygonF {{0.5, 8}, {4, 5}, {4, 11}});
                 p.drawPolygon(QPolygonF {{15.5, 8}, {12, 5}, {12, 11}});
             }),
        "icon_move.png");
    Save(Icon(16,
             [](QPainter& p) {
                 p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::FlatCap));
                 p.drawPolyline(QPolygonF {{4, 0.5}, {4, 12}, {15.5, 12}});
                 p.drawPolyline(QPolygonF {{0.5, 4}, {12, 4}, {12, 15.5}});
             }),
        "icon_crop.png");
    Save(Icon(16,
             [](QPainter& p) {
                 QLinearGradient shade(2, 14, 14, 2);
                 shade.setColorAt(0, QColor(20, 60, 130));
                 shade.setColorAt(1, QColor(200, 225, 255));
                 p.setPen(QPen(kInk, 1));
                 p.setBrush(shade);
                 p.drawPolygon(QPolygonF {{8, 1.5}, {14.5, 14.5}, {1.5, 14.5}});
             }),
        "icon_smooth.png");

    auto arrows = [](bool horizontal) {
        return Icon(16, [horizontal](QPainter& p) {
            p.save();
            if (!horizontal) {
                p.translate(16, 0);
                p.rotate(90);
            }
            p.setPen(QPen(kAccent, 1.6));
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
            p.setPen(Qt::NoPen);
            p.setBrush(kAccent);
            p.drawPolygon(QPolygonF {{0.5, 8}, {5, 4}, {5, 12}});
            p.drawPolygon(QPolygonF {{15.5, 8}, {11, 4}, {11, 12}});
            p.restore();
        });
    };
    Save(arrows(true), "glyph_fit_width.png");
    Save(arrows(false), "glyph_fit_height.png");
    Save(Icon(16,
             [](QPainter& p) {
                 QFont font(QStringLiteral("DejaVu Sans Condensed"));
                 font.setBold(true);
                 font.setPixelSize(9);
                 p.setFont(font);
                 p.setPen(kAccent);
                 p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("100"));
             }),
        "glyph_100.png");

    // Sheet glyphs: a page holding photos, two stacked or an n x n grid.
    auto sheet = [](int rows, int cols) {
        return Icon(16, [rows, cols](QPainter& p) {
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            const double cw = 11.0 / cols;
            const double ch = 11.0 / rows;
            p.setPen(Qt::NoPen);
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    p.setBrush((r + c) % 2 == 0 ? QColor(60, 140, 210) : QColor(90, 170, 110));
                    const double gap = cols >= 8 ? 0.0 : 0.5;
                    p.drawRect(QRectF(2.5 + c * cw + gap, 2.5 + r * ch + gap, cw - 2 * gap, ch - 2 * gap));
                }
            }
        });
    };
    Save(sheet(2, 1), "glyph_two_up.png");
    Save(sheet(2, 2), "glyph_grid2.png");
    Save(sheet(4, 4), "glyph_grid4.png");
    Save(sheet(8, 8), "glyph_grid8.png");

    auto triangle = [](bool back) {
        return Icon(16, [back](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255));
            if (back) {
                p.drawPolygon(QPolygonF {{4, 8}, {12, 2.5}, {12, 13.5}});
            } else {
                p.drawPolygon(QPolygonF {{12, 8}, {4, 2.5}, {4, 13.5}});
            }
        });
    };
    Save(triangle(true), "glyph_month_back.png");
    Save(triangle(false), "glyph_month_forward.png");
    Save(Icon(16,
             [](QPainter& p) {
                 p.setPen(QPen(kInk, 1));
                 p.setBrush(QColor(60, 90, 160));
                 p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
                 p.setBrush(Qt::white);
                 p.drawRect(QRectF(4.5, 1.5, 7, 5));
                 p.setBrush(QColor(200, 205, 215));
                 p.drawRect(QRectF(3.5, 9.5, 9, 5));
             }),
        "glyph_save.png");
    Save(Icon(16,
             [](QPainter& p) {
                 p.setPen(QPen(kInk, 1));
                 p.setBrush(Qt::white);
                 p.drawRect(QRectF(1.5, 2.5, 13, 12));
                 p.setBrush(QColor(210, 40, 40));
                 p.drawRect(QRectF(1.5, 2.5, 13, 3));
                 p.setPen(Qt::NoPen);
                 p.setBrush(kInk);
                 for (int r = 0; r < 3; ++r) {
                     for (int c = 0; c < 4; ++c) {
                         p.drawRect(QRectF(3 + c * 3, 7 + r * 2.4, 1.6, 1.4));
                     }
                 }
             }),
        "glyph_making.png");

    // The icons of the layer rows.
    Save(Icon(16, [](QPainter& p) { p.fillRect(QRect(0, 0, 16, 16), Qt::white); }), "row_blank.png");
    Save(Icon(16,
             [](QPainter& p) {
                 p.fillRect(QRect(0, 0, 16, 16), Qt::white);
                 QPainterPath eye;
                 eye.moveTo(1, 8);
                 eye.quadTo(8, 1, 15, 8);
                 eye.quadTo(8, 15, 1, 8);
                 p.setPen(QPen(kInk, 1.2));
                 p.setBrush(Qt::white);
                 p.drawPath(eye);
                 p.setPen(Qt::NoPen);
                 p.setBrush(kAccent);
                 p.drawEllipse(QPointF(8, 8), 3, 3);
                 p.setBrush(kInk);
                 p.drawEllipse(QPointF(8, 8), 1.4, 1.4);
             }),
        "row_eye.png");
    Save(Icon(16,
             [](QPainter& p) {
                 p.fillRect(QRect(0, 0, 16, 16), Qt::white);
                 p.setBrush(Qt::NoBrush);
                 p.setPen(QPen(QColor(90, 95, 105), 2.0));
                 p.translate(8, 8);
                 p.rotate(-45);
                 p.drawRoundedRect(QRectF(-7, -2.5, 8, 5), 2.5, 2.5);
                 p.drawRoundedRect(QRectF(-1, -2.5, 8, 5), 2.5, 2.5);
             }),
        "row_link.png");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pictures <pictures directory> <application icons directory>\n");
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_outDir);

    constexpr int kJpegQuality = 92;
    Save(FrameImage(HandCropMask()), "frame_hand.jpg", kJpegQuality);
    Save(FrameImage(KnifeCropMask()), "frame_knife.jpg", kJpegQuality);
    Save(FrameImage(SoftCropMask()), "frame_soft.jpg", kJpegQuality);
    Save(ImpactTitle(), "title_impact.png");
    Save(HandTitle(), "title_hand.png");
    Save(UnderTitle(), "title_under.png");
    Save(LinenPattern(), "pattern.png");
    Save(PanelBackground(), "layers_background.png");
    Save(ClipPicture(false), "clip_rgb.png");
    Save(ClipPicture(true), "clip_alpha.png");
    Save(SplashIcon(), "splash_icon.png");
    SaveIcons();
    SaveApplicationIcons(QString::fromLocal8Bit(argv[2]));
    return 0;
}
