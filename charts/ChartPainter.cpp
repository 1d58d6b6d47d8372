/*
 * Draws a bar chart of ChartData on a fixed 840 by 520 logical canvas (title, group line, value
 * axis with gridlines, grouped bars per row, legend) and scales that canvas onto any target: a
 * screen, a printer page, PNG, SVG or PDF. paint is the single drawing routine; image, svg,
 * printPage and write only prepare the device and the target rectangle. write paints into a staged
 * temporary file, which is renamed over the destination only after the picture is complete,
 * flushed and synced, so a failed write leaves any earlier file as it was.
 */
#include "charts/ChartPainter.h"
#include "platform/ErrorText.h"

#include "platform/db/SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace desklab::ChartPainter {

namespace {

constexpr qreal Width = 840;
constexpr qreal Height = 520;
constexpr qreal TitleHeight = 44;
constexpr qreal GroupHeight = 20;
constexpr qreal LegendHeight = 34;
constexpr qreal LabelHeight = 34; // two lines of a row label
constexpr qreal AxisWidth = 52;
constexpr qreal RightMargin = 24;
// The chart's size on the window's design, which is also its printed size.
constexpr int DesignWidthTwips = 9495;
constexpr int DesignHeightTwips = 5655;

// The families are tried in order. The size is in pixels, so text scales with the painter's
// transform like the rest of the canvas.
QFont chartFont(int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Arial")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

struct Plot
{
    QRectF area;
    ChartAxis axis;

    // Values are clamped to the axis range, so no bar leaves the plot. With an axis of 0 to 100 on
    // an area whose bottom is 400 and height 300, the value 25 maps to 400 - 75 = 325. A span of
    // zero puts every value at the bottom.
    qreal y(double value) const
    {
        const double span = axis.maximum - axis.minimum;
        const double clamped = std::clamp(value, axis.minimum, axis.maximum);
        return area.bottom() - area.height() * (span > 0 ? (clamped - axis.minimum) / span : 0);
    }
};

void paintAxis(QPainter* p, const Plot& plot)
{
    const ChartAxis& axis = plot.axis;
    p->setFont(chartFont(12));
    // One label per major step, upward from the minimum; label i sits on the gridline at minimum +
    // i * major.
    const QStringList labels = ModGra::AxisLabels(axis);
    for (int i = 0; i < labels.size(); ++i) {
        const qreal y = plot.y(axis.minimum + i * axis.major);
        p->setPen(QPen(QColor(0xd8, 0xd8, 0xd8), 1));
        p->drawLine(QPointF(plot.area.left(), y), QPointF(plot.area.right(), y));
        p->setPen(Qt::black);
        p->drawText(QRectF(plot.area.left() - AxisWidth, y - 9, AxisWidth - 8, 18),
                    Qt::AlignRight | Qt::AlignVCenter, labels[i]);
    }
    // An axis from 0 to 100 with a minor step of 5 gives 20, so 21 ticks counting the one at the
    // minimum.
    const int minors =
        axis.minor > 0 ? int(std::lround((axis.maximum - axis.minimum) / axis.minor)) : 0;
    p->setPen(QPen(Qt::black, 1));
    // When there would be more than 200 minor steps, the condition fails at once and no minor tick
    // is drawn.
    for (int i = 0; i <= minors && minors <= 200; ++i) {
        const qreal y = plot.y(axis.minimum + i * axis.minor);
        p->drawLine(QPointF(plot.area.left() - 3, y), QPointF(plot.area.left(), y));
    }
    p->drawLine(plot.area.bottomLeft(), plot.area.topLeft());
    p->drawLine(plot.area.bottomLeft(), plot.area.bottomRight());
}

void paintBars(QPainter* p, const Plot& plot, const ChartData& data)
{
    const QVector<ChartRow>& rows = data.rows;
    if (rows.isEmpty()) {
        return;
    }
    const int series = int(ModGra::seriesNames(data).size());
    // On the full plot width of 764 with 10 rows, each group is 76.4 wide. Two series give bars of
    // 27.5, together 55.0. Four series give bars of 16.0, together 84 % of the group.
    const qreal group = plot.area.width() / rows.size();
    // Two bars fill 72 % of their group; more share a little more of it.
    const qreal bar = group * (series <= 2 ? 0.36 : 0.84 / series);
    p->setFont(chartFont(rows.size() > 20 ? 11 : 12));
    for (int i = 0; i < rows.size(); ++i) {
        // Half the width the bars leave unused goes before them, which centres them in their
        // group.
        const qreal left = plot.area.left() + i * group + (group - series * bar) / 2;
        const QVector<double> values = ModGra::rowValues(data, rows[i]);
        for (int k = 0; k < values.size(); ++k) {
            // Values at or below the axis minimum give a zero height and are skipped; values above
            // the maximum reach the top of the plot.
            const qreal top = plot.y(values[k]);
            const QRectF rect(left + k * bar, top, bar, plot.area.bottom() - top);
            if (rect.height() > 0) {
                p->fillRect(rect, seriesColour(k));
            }
        }
        p->setPen(Qt::black);
        // The labels carry blanks that right-align them in the data table; under a bar group
        // they are centred instead, whole, on two lines where one is too narrow.
        p->drawText(QRectF(plot.area.left() + i * group - 4, plot.area.bottom() + 3, group + 8,
                           LabelHeight - 3),
                    Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, rows[i].label.trimmed());
    }
}

void paintLegend(QPainter* p, const QRectF& band, const ChartData& data)
{
    p->setFont(chartFont(13));
    const QFontMetricsF metrics(p->font());
    const QStringList names = ModGra::seriesNames(data);
    constexpr qreal Box = 12;
    constexpr qreal Gap = 24;
    // Starting at minus one gap leaves gaps only between entries, so the centred legend has no
    // trailing space.
    qreal total = -Gap;
    for (const QString& name : names) {
        total += Box + 6 + metrics.horizontalAdvance(name) + Gap;
    }
    qreal x = band.center().x() - total / 2;
    for (int k = 0; k < names.size(); ++k) {
        const qreal textWidth = metrics.horizontalAdvance(names[k]);
        p->fillRect(QRectF(x, band.center().y() - Box / 2, Box, Box), seriesColour(k));
        p->setPen(Qt::black);
        p->drawText(QRectF(x + Box + 6, band.top(), textWidth + 4, band.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, names[k]);
        x += Box + 6 + textWidth + Gap;
    }
}

// The picture is written under a hidden, locked temporary name beside the destination and
// renamed over it when complete. What a killed run left in the folder is removed by the next
// chart written there; a file another run is writing is locked and stays.
class StagedChart
{
public:
    // An absolute path keeps the temporary beside the destination, whatever the working folder is.
    explicit StagedChart(const QString& path) : m_path(QFileInfo(path).absoluteFilePath()) {}
    // Unless commit succeeded, destruction removes the temporary.
    ~StagedChart() { cancel(); }

    bool open(QString* error)
    {
        SafeFile::removeStaleTemporaries(QFileInfo(m_path).absolutePath(),
                                         {QStringLiteral("png"), QStringLiteral("svg"),
                                          QStringLiteral("pdf")});
        QString reason;
        // If the temporary was made but cannot be opened, cancel removes it, and the reason from
        // the open goes into the message.
        if (m_held.create(m_path, &reason)) {
            m_file.setFileName(m_held.path());
            if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                return true;
            }
            reason = m_file.errorString();
            cancel();
        }
        if (error) {
            *error = QStringLiteral("No se puede crear el archivo %1: %2")
                         .arg(QDir::toNativeSeparators(m_path), ErrorText::systemMessage(reason));
        }
        return false;
    }
    QIODevice* device() { return &m_file; }
    void cancel()
    {
        // After a successful commit the temporary has already been renamed to the destination, so
        // it must not be removed.
        if (!m_held.path().isEmpty() && !m_done) {
            m_file.close();
            QFile::remove(m_held.path());
        }
        m_held.release();
    }
    bool commit(QString* error);

private:
    QString m_path;
    SafeFile::HeldTemporary m_held;
    QFile m_file;
    bool m_done = false;
};

bool StagedChart::commit(QString* error)
{
    // A new file gets the usual permissions; a replaced one keeps those it had.
    const QFileDevice::Permissions permissions =
        QFileInfo::exists(m_path) ? QFile::permissions(m_path)
                                  : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The flush result is taken before close, so a write error shows here rather than being lost.
    const bool written = m_file.flush() && m_file.error() == QFileDevice::NoError;
    m_file.close();
    // Permissions are set on the temporary before the rename, so the destination has them from the
    // moment it appears.
    m_file.setPermissions(permissions);
    // Syncing before the rename puts the content on disk before the name changes; the rename then
    // replaces the destination in one step.
    m_done = written && SafeFile::sync(m_held.path()) &&
             std::rename(QFile::encodeName(m_held.path()).constData(),
                         QFile::encodeName(m_path).constData()) == 0;
    if (!m_done) {
        if (error) {
            *error = QStringLiteral("No se puede escribir el archivo %1: %2")
                         .arg(QDir::toNativeSeparators(m_path),
                              QString::fromLocal8Bit(std::strerror(errno)));
        }
        cancel();
    }
    return m_done;
}

} // namespace

// With widthMm of 160 the resolution is ceil(840 * 25.4 / 160) = ceil(133.35) = 134 dots per inch,
// which prints 159.2 mm wide.
static bool paintSvg(QSvgGenerator* generator, const ChartData& data, qreal widthMm)
{
    generator->setSize(QSize(int(Width), int(Height)));
    generator->setViewBox(QRectF(0, 0, Width, Height));
    // The resolution gives the document its printed size; whole dots per inch, rounded up so
    // that the picture is never wider than asked.
    generator->setResolution(int(std::ceil(Width * 25.4 / widthMm)));
    generator->setTitle(titleOf(data));
    QPainter painter;
    if (!painter.begin(generator)) {
        return false;
    }
    paint(&painter, QRectF(0, 0, Width, Height), data);
    return painter.end();
}

QColor seriesColour(int k)
{
    static const QColor colours[] = {
        QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53), QColor(0xf2, 0xa1, 0x2c),
        QColor(0xc0, 0x50, 0x4d), QColor(0x80, 0x64, 0xa2), QColor(0x2c, 0x4d, 0x75),
        QColor(0x4b, 0xac, 0xc6), QColor(0x8c, 0x6d, 0x46), QColor(0x7f, 0x7f, 0x7f),
        QColor(0xe3, 0x6c, 0x9a)};
    // The ten colours repeat: k = 12 gets the third colour.
    return colours[std::abs(k) % int(std::size(colours))];
}

QSizeF logicalSize()
{
    return {Width, Height};
}

QString titleOf(const ChartData& data)
{
    // A title "Resumen" with group "G1" gives "Resumen - G1"; with no group the title stands
    // alone.
    return data.group.isEmpty() ? data.title : data.title + QStringLiteral(" - ") + data.group;
}

void paint(QPainter* painter, const QRectF& target, const ChartData& data)
{
    // save and restore give the caller back its painter unchanged after the transform below.
    painter->save();
    painter->translate(target.topLeft());
    // Each axis is scaled on its own, so a target that is not 840 by 520 in proportion stretches
    // the chart.
    painter->scale(target.width() / Width, target.height() / Height);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->fillRect(QRectF(0, 0, Width, Height), Qt::white);

    painter->setPen(Qt::black);
    painter->setFont(chartFont(17, true));
    painter->drawText(QRectF(8, 6, Width - 16, TitleHeight - 6), Qt::AlignCenter | Qt::TextWordWrap,
                      data.title);
    // Which workstations were counted, under the title.
    painter->setFont(chartFont(14));
    painter->drawText(QRectF(8, TitleHeight, Width - 16, GroupHeight), Qt::AlignCenter,
                      data.group);

    // top is 44 + 20 + 12 = 76, which leaves a plot area 764 wide and 520 - 76 - 34 - 34 = 376
    // high.
    const qreal top = TitleHeight + GroupHeight + 12;
    Plot plot;
    plot.axis = data.axis;
    plot.area = QRectF(AxisWidth, top, Width - AxisWidth - RightMargin,
                       Height - top - LabelHeight - LegendHeight);
    paintAxis(painter, plot);
    paintBars(painter, plot, data);
    paintLegend(painter, QRectF(0, Height - LegendHeight, Width, LegendHeight - 4), data);
    painter->restore();
}

QImage image(const ChartData& data, qreal scale, qreal widthMm)
{
    // A scale of 2 gives a picture of 1680 by 1040 pixels.
    QImage picture(QSize(qRound(Width * scale), qRound(Height * scale)), QImage::Format_RGB32);
    // The dots per metre give the picture its printed width.
    picture.setDotsPerMeterX(qRound(picture.width() / (widthMm / 1000.0)));
    picture.setDotsPerMeterY(picture.dotsPerMeterX());
    picture.setText(QStringLiteral("Title"), titleOf(data));
    picture.fill(Qt::white);
    QPainter painter(&picture);
    paint(&painter, QRectF(QPointF(0, 0), QSizeF(picture.size())), data);
    return picture;
}

QByteArray svg(const ChartData& data)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // The SVG is always sized for the width of a page's text.
    paintSvg(&generator, data, TextWidthMm);
    return buffer.data();
}

QRectF printedRect(QPaintDevice* device)
{
    const QRectF page(0, 0, device->width(), device->height());
    // Twips are 1440 to the inch; at 600 dpi the design size is 9495 / 1440 * 600 = 3956.25 by
    // 5655 / 1440 * 600 = 2356.25 pixels.
    QSizeF size(DesignWidthTwips / 1440.0 * device->logicalDpiX(),
                DesignHeightTwips / 1440.0 * device->logicalDpiY());
    // The size shrinks to fit the page, keeping its proportions, and never grows beyond the design
    // size.
    const qreal shrink =
        std::min({1.0, page.width() / size.width(), page.height() / size.height()});
    size *= shrink;
    const QFontMetricsF metrics(QFont(), device);
    const qreal textWidth = std::min(metrics.horizontalAdvance(QString::number(DesignWidthTwips)),
                                     page.width() - size.width());
    const qreal textHeight = std::min(metrics.height(), page.height() - size.height());
    // The rectangle is centred on the page, then moved left by half the width of the text of
    // DesignWidthTwips and up by half a line height, each offset capped by the space the chart
    // leaves free.
    return QRectF(page.width() / 2 - textWidth / 2 - size.width() / 2,
                  page.height() / 2 - textHeight / 2 - size.height() / 2, size.width(),
                  size.height());
}

bool printPage(QPagedPaintDevice* device, const ChartData& data)
{
    QPainter painter;
    if (!painter.begin(device)) {
        return false;
    }
    paint(&painter, printedRect(device), data);
    return painter.end();
}

bool formatOf(const QString& path, Format* format)
{
    // The suffix is compared in lower case, so "CHART.PNG" gives Png. Any other suffix returns
    // false and leaves *format as it was.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) {
        *format = Format::Png;
    } else if (suffix == QLatin1String("svg")) {
        *format = Format::Svg;
    } else if (suffix == QLatin1String("pdf")) {
        *format = Format::Pdf;
    } else {
        return false;
    }
    return true;
}

bool write(const QString& path, Format format, const ChartData& data, QString* error,
           qreal widthMm)
{
    StagedChart staged(path);
    if (!staged.open(error)) {
        return false;
    }
    QIODevice& file = *staged.device();
    bool painted = true;
    switch (format) {
    case Format::Png:
        // Two pixels to the unit at the width of a page's text, as many to the millimetre at
        // any other width.
        painted = image(data, 2 * widthMm / TextWidthMm, widthMm).save(&file, "PNG");
        break;
    case Format::Svg: {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        painted = paintSvg(&generator, data, widthMm);
        break;
    }
    case Format::Pdf: {
        QPdfWriter pdf(&file);
        // The page keeps the canvas proportions: 160 mm wide gives 160 * 520 / 840 ≈ 99.0 mm high,
        // with no margins.
        pdf.setPageSize(QPageSize(QSizeF(widthMm, widthMm * Height / Width),
                                  QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(titleOf(data));
        pdf.setCreator(QStringLiteral("DESKLAB"));
        QPainter painter;
        painted = painter.begin(&pdf);
        if (painted) {
            paint(&painter, QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height())), data);
            painted = painter.end();
        }
        break;
    }
    }
    if (!painted) {
        // Removing the temporary leaves the destination as it was.
        staged.cancel();
        if (error) {
            *error = QStringLiteral("No se puede dibujar el gráfico en %1")
                         .arg(QDir::toNativeSeparators(path));
        }
        return false;
    }
    return staged.commit(error);
}

} // namespace desklab::ChartPainter
