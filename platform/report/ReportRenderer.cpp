#include "platform/report/ReportRenderer.h"
#include "platform/ErrorText.h"

#include "platform/report/ReportFormat.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <limits>
#include <numeric>

namespace desklab {

namespace {

constexpr double TwipsPerInch = 1440.0;
constexpr int TwipsPerPoint = 20;
// Text keeps this distance from the edges of its rectangle, so that it never touches the rules
// of a table cell.
constexpr int TextInset = 45;
constexpr int TextInsetVertical = 15;
// Borders are centred on a section's edges; the section's clip leaves room for their outer half.
constexpr int EdgeAllowance = 15;

// The layouts ask for Arial. Where it is not installed, a metric-compatible family is the
// closest match, and DejaVu Sans the sans-serif family every Debian system has.
void installFontSubstitutes()
{
    static const bool installed = [] {
        const QString arial = QStringLiteral("Arial");
        if (QFontDatabase::hasFamily(arial)) {
            return true;
        }
        QStringList substitutes;
        for (const char* family : {"Liberation Sans", "Arimo", "DejaVu Sans"}) {
            if (QFontDatabase::hasFamily(QLatin1String(family))) {
                substitutes << QLatin1String(family);
            }
        }
        if (!substitutes.isEmpty()) {
            QFont::insertSubstitutions(arial, substitutes);
        }
        return true;
    }();
    Q_UNUSED(installed);
}

// Fonts are sized in twips, the painter's unit, so that text keeps the same proportions on
// the screen, in a PDF and on paper whatever the device's resolution.
QFont painterFont(const ReportFont& f)
{
    QFont font(f.family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qMax(1, qRound(f.pointSize * TwipsPerPoint)));
    font.setBold(f.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: a PDF of the report must give back its words letter for letter when
    // searched or copied.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QString plainNumber(double value)
{
    return QString::number(value, 'g', 15);
}

void setError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}

// Breaks a text into lines at its blanks only, so that references such as "R.D.488/1997" stay
// whole. Blanks at a break are dropped; a word wider than the line keeps a line of its own.
QStringList wrapAtBlanks(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    static const QRegularExpression word(QStringLiteral("( *)([^ ]+)"));
    QStringList lines;
    QString unixText = text;
    unixText.remove(QLatin1Char('\r'));
    for (const QString& paragraph : unixText.split(QLatin1Char('\n'))) {
        QString line;
        bool lineHasWord = false;
        bool firstLine = true; // designed leading blanks are kept on the first line
        auto it = word.globalMatch(paragraph);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (!lineHasWord) {
                line = (firstLine ? m.captured(1) : QString()) + m.captured(2);
                lineHasWord = true;
                continue;
            }
            const QString candidate = line + m.captured(1) + m.captured(2);
            if (metrics.horizontalAdvance(candidate) <= width) {
                line = candidate;
                continue;
            }
            lines << line;
            line = m.captured(2);
            firstLine = false;
        }
        lines << line;
    }
    return lines;
}

// Centred text is wrapped as evenly as its number of lines allows, so that a heading does not
// leave one word alone on its last line. *widths receives the width of each line; a line may
// be wider than `width` (a word longer than the line).
QStringList layoutLines(const QString& text, const QFontMetricsF& metrics, qreal width,
                        bool balanced, QList<qreal>* widths)
{
    // Most texts are one short line: they print as they are, without the word-by-word pass.
    if (!text.endsWith(QLatin1Char(' ')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r'))) {
        const qreal advance = metrics.horizontalAdvance(text);
        if (advance <= width) {
            *widths = {advance};
            return {text};
        }
    }
    QStringList lines = wrapAtBlanks(text, metrics, width);
    if (balanced && lines.size() >= 2) {
        qreal narrow = 0;
        qreal wide = width;
        for (int step = 0; step < 12; ++step) {
            const qreal middle = (narrow + wide) / 2;
            if (wrapAtBlanks(text, metrics, middle).size() == lines.size()) {
                wide = middle;
            } else {
                narrow = middle;
            }
        }
        lines = wrapAtBlanks(text, metrics, wide);
    }
    widths->clear();
    for (const QString& line : std::as_const(lines)) {
        widths->append(metrics.horizontalAdvance(line));
    }
    return lines;
}

// The top of the first line of a text `textHeight` high in `inner`, as the alignment places it.
// Text taller than its rectangle shows its first lines rather than a clipped middle.
qreal firstLineTop(const QRectF& inner, Qt::Alignment alignment, qreal textHeight)
{
    qreal y = inner.top();
    if (textHeight < inner.height()) {
        if (alignment & Qt::AlignVCenter) {
            y += (inner.height() - textHeight) / 2;
        } else if (alignment & Qt::AlignBottom) {
            y += inner.height() - textHeight;
        }
    }
    return y;
}

// Paints a text element whose rectangle, in page twips, is `rect`. A clip is set only for a
// text that would cross its rectangle: in a PDF every change of clip is written out again
// into the page, and a listing of thousands of cells that all fit would pay for it in time
// and size.
void paintText(QPainter* painter, const ReportElement& e, const QRect& rect, const QString& text)
{
    if (e.background.isValid()) {
        painter->fillRect(rect, e.background);
    }
    if (text.isEmpty()) {
        return;
    }
    const QFont font = painterFont(e.font);
    const QFontMetricsF metrics(font);
    const QRectF inner =
        QRectF(rect).adjusted(TextInset, TextInsetVertical, -TextInset, -TextInsetVertical);
    const Qt::Alignment horizontal = e.alignment & Qt::AlignHorizontal_Mask
                                         ? e.alignment & Qt::AlignHorizontal_Mask
                                         : Qt::AlignLeft;
    QList<qreal> widths;
    const QStringList lines =
        layoutLines(text, metrics, inner.width(), horizontal == Qt::AlignHCenter, &widths);
    // Lines close up, down to one em apart, to fit a cell designed for them.
    qreal pitch = metrics.lineSpacing();
    if (lines.size() > 1) {
        const qreal fitting = (inner.height() - metrics.height()) / (lines.size() - 1);
        pitch = qBound<qreal>(font.pixelSize(), fitting, pitch);
    }
    const qreal top = firstLineTop(inner, e.alignment, (lines.size() - 1) * pitch + metrics.height());
    // Lines starting at or below the rectangle's foot are not drawn at all.
    qsizetype drawn = 0;
    while (drawn < lines.size() && top + drawn * pitch < rect.bottom()) {
        ++drawn;
    }
    const bool fits = std::all_of(widths.cbegin(), widths.cbegin() + drawn,
                                  [&inner](qreal w) { return w <= inner.width(); });
    const bool clip = !fits || (drawn > 0 && top + (drawn - 1) * pitch + metrics.height() >
                                                 QRectF(rect).bottom());
    if (clip) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    painter->setFont(font);
    painter->setPen(e.color);
    // Each line is placed by its measured width and drawn from its baseline: a line already
    // measured needs no second layout pass.
    for (qsizetype i = 0; i < drawn; ++i) {
        qreal x = inner.left();
        if (horizontal & Qt::AlignHCenter) {
            x += (inner.width() - widths[i]) / 2;
        } else if (horizontal & Qt::AlignRight) {
            x += inner.width() - widths[i];
        }
        painter->drawText(QPointF(x, top + i * pitch + metrics.ascent()), lines[i]);
    }
    if (clip) {
        painter->restore();
    }
}

QPen rulePen(const ReportElement& e)
{
    QPen pen(e.color);
    pen.setWidth(e.lineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace

void keepPdfBuffersInHeap()
{
#if defined(__GLIBC__)
    static const bool done = [] {
        // Blocks up to 32 MB (the most glibc allows) come from the heap, and up to 128 MB of
        // free heap is kept; only pages actually written count against the process.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(done);
#endif
}

ReportRenderer::ReportRenderer(const ReportDefinition& definition, const ReportData& data)
    : m_definition(definition), m_data(data), m_pageSize(definition.pageSizeTwips())
{
    installFontSubstitutes();
    const QMargins& m = m_definition.margins;
    m_bodyTop = m.top() + qMax(0, m_definition.pageHeader.height);
    m_bodyBottom = m_pageSize.height() - m.bottom() - qMax(0, m_definition.pageFooter.height);

    QList<int> rows(m_data.rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    m_flow.append(FlowSection{&m_definition.reportHeader});
    collectGroups(0, rows, &m_flow);
    m_flow.append(FlowSection{&m_definition.reportFooter});
    m_y = m_bodyTop;
    layOutPages(1);
}

QString ReportRenderer::groupKey(int level, int row) const
{
    QStringList parts;
    for (const QString& field : m_definition.groups[level].fields) {
        const QVariant v = m_data.value(row, field);
        parts << (v.isNull() ? QStringLiteral("\x01") : v.toString());
    }
    return parts.join(QChar(0x1f));
}

void ReportRenderer::collectGroups(int level, const QList<int>& rows, QList<FlowSection>* flow)
{
    if (level == m_definition.groups.size()) {
        for (int row : rows) {
            flow->append(FlowSection{&m_definition.detail, row});
        }
        return;
    }
    QHash<QString, int> indexOfKey;
    QList<QList<int>> members;
    for (int row : rows) {
        const QString key = groupKey(level, row);
        auto it = indexOfKey.constFind(key);
        if (it == indexOfKey.constEnd()) {
            it = indexOfKey.insert(key, int(members.size()));
            members.append(QList<int>());
        }
        members[*it].append(row);
    }
    const ReportGroup& group = m_definition.groups[level];
    for (const QList<int>& groupRows : members) {
        const int index = int(m_groupRows.size());
        m_groupRows.append(groupRows);
        flow->append(
            FlowSection{&group.header, groupRows.first(), index, true, qint16(level), true});
        collectGroups(level + 1, groupRows, flow);
        // A footer never opens a page on its own either: the group's last row goes with it.
        if (group.footer.height > 0) {
            flow->last().keepWithNext = true;
        }
        flow->append(
            FlowSection{&group.footer, groupRows.first(), index, false, qint16(level), false});
    }
}

// The height a section needs on its page: its own, plus, while sections ask to be kept with
// the next one, the heights up to and including the first section that does not.
int ReportRenderer::heightWithFollowers(int index) const
{
    int total = 0;
    for (qsizetype i = index; i < m_flow.size(); ++i) {
        const int h = qMax(0, m_flow[i].section->height);
        total += h;
        if (h > 0 && !m_flow[i].keepWithNext) {
            break;
        }
    }
    return total;
}

int ReportRenderer::layOutPages(int count) const
{
    const int bodyHeight = m_bodyBottom - m_bodyTop;
    while (m_pages.size() < count && !laidOut()) {
        const FlowSection& f = m_flow[m_flowIndex];
        const int h = f.section->height;
        if (h > 0) {
            if (!m_open.isEmpty()) {
                const int needed = f.keepWithNext ? heightWithFollowers(int(m_flowIndex)) : h;
                // A chain taller than a whole page cannot be kept together; then only the
                // section itself has to fit.
                const bool fits = m_y + needed <= m_bodyBottom ||
                                  (needed > bodyHeight && m_y + h <= m_bodyBottom);
                if (!fits) {
                    startPage(f);
                }
            }
            m_open.append(PlacedSection{f.section, m_y, f.row, f.group});
            m_y += h;
        }
        trackGroups(f);
        ++m_flowIndex;
        if (laidOut()) {
            m_pages.append(m_open); // the last page, even an empty one
            m_open.clear();
        }
    }
    return int(m_pages.size());
}

// Closes the page being filled and opens the next one with the heads of the groups that go on
// over the break (a group that starts right there prints its own head).
void ReportRenderer::startPage(const FlowSection& next) const
{
    m_pages.append(m_open);
    m_open.clear();
    m_y = m_bodyTop;
    for (const FlowSection& open : std::as_const(m_openHeaders)) {
        if (next.header && open.level >= next.level) {
            break;
        }
        const ReportGroup& group = m_definition.groups[open.level];
        if (group.repeatHeader && open.section->height > 0) {
            m_open.append(PlacedSection{open.section, m_y, open.row, open.group});
            m_y += open.section->height;
        }
    }
}

void ReportRenderer::trackGroups(const FlowSection& placed) const
{
    if (placed.level < 0) {
        return;
    }
    while (m_openHeaders.size() > placed.level) {
        m_openHeaders.removeLast();
    }
    if (placed.header) {
        m_openHeaders.append(placed);
    }
}

int ReportRenderer::pageCount() const
{
    return layOutPages(std::numeric_limits<int>::max());
}

int ReportRenderer::firstRowOn(int page) const
{
    for (const PlacedSection& placed : m_pages[page]) {
        if (placed.row >= 0) {
            return placed.row;
        }
    }
    return -1;
}

double ReportRenderer::sum(const QString& field, int group) const
{
    const int column = m_data.column(field);
    double total = 0;
    auto add = [&](int row) { total += m_data.value(row, column).toDouble(); };
    if (group >= 0) {
        for (int row : m_groupRows[group]) {
            add(row);
        }
    } else {
        for (int row = 0; row < m_data.rowCount(); ++row) {
            add(row);
        }
    }
    return total;
}

QString ReportRenderer::elementText(const ReportElement& e, const PlacedSection& placed,
                                    int page) const
{
    switch (e.kind) {
    case ReportElementKind::Label: {
        QString text = e.text;
        text.replace(QLatin1String("%p"), QString::number(page + 1));
        if (text.contains(QLatin1String("%P"))) {
            text.replace(QLatin1String("%P"), QString::number(pageCount() + m_pagesAfter));
        }
        return text;
    }
    case ReportElementKind::Field:
        return ReportFormat::apply(m_data.value(placed.row, e.text), e.format);
    case ReportElementKind::Sum: {
        const double total = sum(e.text, placed.group);
        return e.format.isEmpty() ? plainNumber(total) : ReportFormat::apply(total, e.format);
    }
    case ReportElementKind::Box:
    case ReportElementKind::Line:
        break;
    }
    return {};
}

void ReportRenderer::paintElement(QPainter* painter, const ReportElement& e, const QPoint& origin,
                                  const PlacedSection& placed, int page) const
{
    const QRect rect = e.rect.translated(origin);
    switch (e.kind) {
    case ReportElementKind::Box:
        painter->setPen(e.lineWidth > 0 ? rulePen(e) : QPen(Qt::NoPen));
        painter->setBrush(e.background.isValid() ? QBrush(e.background) : QBrush(Qt::NoBrush));
        painter->drawRect(QRectF(rect));
        break;
    case ReportElementKind::Line:
        painter->setPen(rulePen(e));
        painter->drawLine(QPointF(rect.topLeft()),
                          QPointF(rect.x() + rect.width(), rect.y() + rect.height()));
        break;
    default:
        paintText(painter, e, rect, elementText(e, placed, page));
        break;
    }
}

namespace {

// Whether an element, with the outer half of its border or rule, stays inside `area`.
bool elementInside(const ReportElement& e, const QRect& area)
{
    QRect extent = e.rect;
    if (e.kind == ReportElementKind::Line) {
        extent = QRect(e.rect.topLeft(), QPoint(e.rect.x() + e.rect.width(),
                                                e.rect.y() + e.rect.height()))
                     .normalized();
    }
    if (e.kind == ReportElementKind::Box || e.kind == ReportElementKind::Line) {
        const int half = (qMax(0, e.lineWidth) + 1) / 2;
        extent.adjust(-half, -half, half, half);
    }
    return area.contains(extent);
}

} // namespace

void ReportRenderer::paintSection(QPainter* painter, const PlacedSection& placed, int page) const
{
    const ReportSection& section = *placed.section;
    int visible = section.height;
    if (placed.section != &m_definition.pageFooter) {
        // A section taller than the page stops where the page footer begins.
        visible = qMin(visible, m_bodyBottom - placed.top);
    }
    if (visible <= 0) {
        return;
    }
    // Elements are painted at their place on the page rather than under a moved origin, and
    // the section is clipped only when one of them reaches past its edges: a PDF page writes
    // out every change of transformation and clip, and a detail row repeated thousands of
    // times would pay for each.
    const QPoint origin(m_definition.margins.left(), placed.top);
    const QRect area(-EdgeAllowance, -EdgeAllowance, m_definition.bodyWidth() + 2 * EdgeAllowance,
                     visible + 2 * EdgeAllowance);
    const bool clip = !std::all_of(section.elements.cbegin(), section.elements.cend(),
                                   [&area](const ReportElement& e) { return elementInside(e, area); });
    if (clip) {
        painter->save();
        painter->setClipRect(area.translated(origin), Qt::IntersectClip);
    }
    for (const ReportElement& e : section.elements) {
        paintElement(painter, e, origin, placed, page);
    }
    if (clip) {
        painter->restore();
    }
}

void ReportRenderer::paintPage(QPainter* painter, int page) const
{
    if (page < 0 || page >= layOutPages(page + 1)) {
        return;
    }
    const int row = firstRowOn(page);
    // The elements set the pen, brush and font they need; the caller gets its own back.
    painter->save();
    paintSection(painter, PlacedSection{&m_definition.pageHeader, m_definition.margins.top(), row},
                 page);
    // A copy: a page count asked for while painting lays out more pages into m_pages.
    const Page sections = m_pages[page];
    for (const PlacedSection& placed : sections) {
        paintSection(painter, placed, page);
    }
    paintSection(painter, PlacedSection{&m_definition.pageFooter, m_bodyBottom, row}, page);
    painter->restore();
}

QRect ReportRenderer::bodyRect() const
{
    return QRect(m_definition.margins.left(), m_bodyTop, m_definition.bodyWidth(),
                 m_bodyBottom - m_bodyTop);
}

void ReportRenderer::paintPageFrame(QPainter* painter, int page) const
{
    if (page < 0) {
        return;
    }
    painter->save();
    paintSection(painter, PlacedSection{&m_definition.pageHeader, m_definition.margins.top()},
                 page);
    paintSection(painter, PlacedSection{&m_definition.pageFooter, m_bodyBottom}, page);
    painter->restore();
}

bool ReportRenderer::paintPage(QPaintDevice* device, int page) const
{
    QPainter painter;
    if (!painter.begin(device)) {
        return false;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(device->logicalDpiX() / TwipsPerInch, device->logicalDpiY() / TwipsPerInch);
    paintPage(&painter, page);
    return painter.end();
}

bool ReportRenderer::render(QPagedPaintDevice* device, int fromPage, int toPage,
                            QString* error) const
{
    return renderPages(device, fromPage, toPage, false, error);
}

// With `release`, each page's layout is let go once it is printed, so that a long document
// written in one go holds one page's layout at a time; afterwards the pages laid out before
// are laid out again, so a preview showing the report finds them as it left them.
bool ReportRenderer::renderPages(QPagedPaintDevice* device, int fromPage, int toPage,
                                 bool release, QString* error) const
{
    // Pages are laid out as they are printed: nothing is held for the pages already done.
    const int laidOutBefore = pagesLaidOut();
    fromPage = qBound(0, fromPage, layOutPages(fromPage + 1) - 1);
    toPage = qMax(fromPage, toPage);
    QPainter painter;
    if (!painter.begin(device)) {
        setError(error, QStringLiteral("No se puede iniciar la impresión del informe."));
        return false;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(device->logicalDpiX() / TwipsPerInch, device->logicalDpiY() / TwipsPerInch);
    bool ok = true;
    for (int page = fromPage; ok && page <= toPage && page < layOutPages(page + 1); ++page) {
        if (page > fromPage && !device->newPage()) {
            setError(error, QStringLiteral("No se puede pasar a la página siguiente."));
            ok = false;
            break;
        }
        paintPage(&painter, page);
        if (release) {
            m_pages[page] = Page();
        }
    }
    if (release) {
        restartLayout();
        layOutPages(laidOutBefore);
    }
    if (!painter.end() && ok) {
        setError(error, QStringLiteral("No se puede terminar la impresión del informe."));
        return false;
    }
    return ok;
}

void ReportRenderer::restartLayout() const
{
    m_pages.clear();
    m_flowIndex = 0;
    m_open.clear();
    m_y = m_bodyTop;
    m_openHeaders.clear();
}

bool ReportRenderer::writePdf(const QString& path, QString* error) const
{
    // The pages go straight to a temporary file beside the destination, one after the other,
    // so the memory does not grow with the number of pages; QSaveFile puts the file in place
    // only once the whole document has been written, and removes it on any failure, so a
    // failure never leaves half a file behind.
    const QString shownPath = QDir::toNativeSeparators(path);
    keepPdfBuffersInHeap();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("No se puede crear el archivo %1: %2")
                            .arg(shownPath, ErrorText::systemMessage(file.errorString())));
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(
            QPageLayout(m_definition.pageSize, m_definition.orientation, QMarginsF()));
        writer.setTitle(m_definition.caption);
        writer.setCreator(QStringLiteral("DESKLAB"));
        if (!renderPages(&writer, 0, std::numeric_limits<int>::max(), true, error)) {
            file.cancelWriting();
            return false;
        }
    }
    if (file.error() != QFileDevice::NoError || !file.commit()) {
        setError(error, QStringLiteral("No se puede escribir el archivo %1: %2")
                            .arg(shownPath, ErrorText::systemMessage(file.errorString())));
        return false;
    }
    return true;
}

} // namespace desklab
