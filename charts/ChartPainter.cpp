#include "charts/ChartPainter.h"
#include "platform/ErrorText.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace desklab::ChartPainter {

namespace {

constexpr qreal Width = 840;
constexpr qreal Height = 500;
constexpr qreal TitleHeight = 44;
constexpr qreal LegendHeight = 34;
constexpr qreal LabelHeight = 22;
constexpr qreal AxisWidth = 52;
constexpr qreal RightMargin = 24;
// The chart's size on the window's design, which is also its printed size.
constexpr int DesignWidthTwips = 9495;
constexpr int DesignHeightTwips = 5655;

// The same two colours as the bar sets of the chart window.
const QColor RdColour(0x20, 0x9f, 0xdf);
const QColor OnColour(0x99, 0xca, 0x53);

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
    const int majors =
        axis.major > 0 ? int(std::lround((axis.maximum - axis.minimum) / axis.major)) : 0;
    for (int i = 0; i <= majors && majors <= 100; ++i) {
        const double value = axis.minimum + i * axis.major;
        const qreal y = plot.y(value);
        p->setPen(QPen(QColor(0xd8, 0xd8, 0xd8), 1));
        p->drawLine(QPointF(plot.area.left(), y), QPointF(plot.area.right(), y));
        p->setPen(Qt::black);
        p->drawText(QRectF(plot.area.left() - AxisWidth, y - 9, AxisWidth - 8, 18),
                    Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
    }
    const int minors =
        axis.minor > 0 ? int(std::lround((axis.maximum - axis.minimum) / axis.minor)) : 0;
    p->setPen(QPen(Qt::black, 1));
    for (int i = 0; i <= minors && minors <= 200; ++i) {
        const qreal y = plot.y(axis.minimum + i * axis.minor);
        p->drawLine(QPointF(plot.area.left() - 3, y), QPointF(plot.area.left(), y));
    }
    p->drawLine(plot.area.bottomLeft(), plot.area.topLeft());
    p->drawLine(plot.area.bottomLeft(), plot.area.bottomRight());
}

void paintBars(QPainter* p, const Plot& plot, const QVector<ChartRow>& rows)
{
    if (rows.isEmpty()) {
        return;
    }
    const qreal group = plot.area.width() / rows.size();
    const qreal bar = group * 0.36;
    p->setFont(chartFont(rows.size() > 20 ? 11 : 12));
    for (int i = 0; i < rows.size(); ++i) {
        const qreal left = plot.area.left() + i * group + (group - 2 * bar) / 2;
        const double values[2] = {ModGra::ValueOf(rows[i].rd), ModGra::ValueOf(rows[i].on)};
        const QColor colours[2] = {RdColour, OnColour};
        for (int k = 0; k < 2; ++k) {
            const qreal top = plot.y(values[k]);
            const QRectF rect(left + k * bar, top, bar, plot.area.bottom() - top);
            if (rect.height() > 0) {
                p->fillRect(rect, colours[k]);
            }
        }
        p->setPen(Qt::black);
        // The labels carry blanks that right-align them in the data table; under a bar group
        // they are centred instead.
        p->drawText(QRectF(plot.area.left() + i * group - 4, plot.area.bottom() + 3, group + 8,
                           LabelHeight - 3),
                    Qt::AlignHCenter | Qt::AlignTop, rows[i].label.trimmed());
    }
}

void paintLegend(QPainter* p, const QRectF& band, const ChartData& data)
{
    p->setFont(chartFont(13));
    const QFontMetricsF metrics(p->font());
    const QString names[2] = {data.rdSeries, data.onSeries};
    const QColor colours[2] = {RdColour, OnColour};
    constexpr qreal Box = 12;
    constexpr qreal Gap = 24;
    qreal total = 0;
    for (const QString& name : names) {
        total += Box + 6 + metrics.horizontalAdvance(name);
    }
    total += Gap;
    qreal x = band.center().x() - total / 2;
    for (int k = 0; k < 2; ++k) {
        const qreal textWidth = metrics.horizontalAdvance(names[k]);
        p->fillRect(QRectF(x, band.center().y() - Box / 2, Box, Box), colours[k]);
        p->setPen(Qt::black);
        p->drawText(QRectF(x + Box + 6, band.top(), textWidth + 4, band.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, names[k]);
        x += Box + 6 + textWidth + Gap;
    }
}

bool commit(QSaveFile& file, const QString& path, QString* error)
{
    if (!file.commit()) {
        if (error) {
            *error = QStringLiteral("No se puede escribir el archivo %1: %2")
                         .arg(QDir::toNativeSeparators(path),
                              ErrorText::systemMessage(file.errorString()));
        }
        return false;
    }
    return true;
}

bool openFile(QSaveFile& file, const QString& path, QString* error)
{
    if (file.open(QIODevice::WriteOnly)) {
        return true;
    }
    if (error) {
        *error =
            QStringLiteral("No se puede crear el archivo %1: %2")
                .arg(QDir::toNativeSeparators(path), ErrorText::systemMessage(file.errorString()));
    }
    return false;
}

} // namespace

static bool paintSvg(QSvgGenerator* generator, const ChartData& data)
{
    generator->setSize(QSize(int(Width), int(Height)));
    generator->setViewBox(QRectF(0, 0, Width, Height));
    generator->setTitle(data.title);
    QPainter painter;
    if (!painter.begin(generator)) {
        return false;
    }
    paint(&painter, QRectF(0, 0, Width, Height), data);
    return painter.end();
}

QSizeF logicalSize()
{
    return {Width, Height};
}

void paint(QPainter* painter, const QRectF& target, const ChartData& data)
{
    painter->save();
    painter->translate(target.topLeft());
    painter->scale(target.width() / Width, target.height() / Height);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->fillRect(QRectF(0, 0, Width, Height), Qt::white);

    painter->setPen(Qt::black);
    painter->setFont(chartFont(17, true));
    painter->drawText(QRectF(8, 6, Width - 16, TitleHeight - 6), Qt::AlignCenter | Qt::TextWordWrap,
                      data.title);

    Plot plot;
    plot.axis = data.axis;
    plot.area = QRectF(AxisWidth, TitleHeight + 10, Width - AxisWidth - RightMargin,
                       Height - TitleHeight - 10 - LabelHeight - LegendHeight);
    paintAxis(painter, plot);
    paintBars(painter, plot, data.rows);
    paintLegend(painter, QRectF(0, Height - LegendHeight, Width, LegendHeight - 4), data);
    painter->restore();
}

QImage image(const ChartData& data, qreal scale)
{
    QImage picture(QSize(qRound(Width * scale), qRound(Height * scale)), QImage::Format_RGB32);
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
    paintSvg(&generator, data);
    return buffer.data();
}

QRectF printedRect(QPaintDevice* device)
{
    const QRectF page(0, 0, device->width(), device->height());
    QSizeF size(DesignWidthTwips / 1440.0 * device->logicalDpiX(),
                DesignHeightTwips / 1440.0 * device->logicalDpiY());
    const qreal shrink =
        std::min({1.0, page.width() / size.width(), page.height() / size.height()});
    size *= shrink;
    const QFontMetricsF metrics(QFont(), device);
    const qreal textWidth = std::min(metrics.horizontalAdvance(QString::number(DesignWidthTwips)),
                                     page.width() - size.width());
    const qreal textHeight = std::min(metrics.height(), page.height() - size.height());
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

bool write(const QString& path, Format format, const ChartData& data, QString* error)
{
    QSaveFile file(path);
    if (!openFile(file, path, error)) {
        return false;
    }
    bool painted = true;
    switch (format) {
    case Format::Png:
        painted = image(data).save(&file, "PNG");
        break;
    case Format::Svg: {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        painted = paintSvg(&generator, data);
        break;
    }
    case Format::Pdf: {
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QSizeF(Width * 0.75, Height * 0.75), QPageSize::Point, QString(),
                                  QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(data.title);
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
        file.cancelWriting();
        if (error) {
            *error = QStringLiteral("No se puede dibujar el gráfico en %1")
                         .arg(QDir::toNativeSeparators(path));
        }
        return false;
    }
    return commit(file, path, error);
}

} // namespace desklab::ChartPainter
