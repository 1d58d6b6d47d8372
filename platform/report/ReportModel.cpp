/*
 * Builds and queries report layouts. Sections gain elements through builders that append the
 * element and return the stored copy. A definition gives its fixed sections their names and
 * numbers each group's sections as the group is added. Lookups by name walk the sections in page
 * order and compare without regard to case. The page's size is converted from millimetres to twips
 * for layout.
 */
#include "platform/report/ReportModel.h"

namespace desklab {

namespace {

// About 56.69 twips per millimetre, since an inch is 25.4 mm.
constexpr double TwipsPerMillimetre = 1440.0 / 25.4;

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

ReportElement& ReportSection::addLabel(const QString& name, const QString& caption,
                                       const QRect& rect, const ReportFont& font,
                                       Qt::Alignment alignment)
{
    ReportElement e;
    e.kind = ReportElementKind::Label;
    e.name = name;
    e.text = caption;
    e.rect = rect;
    e.font = font;
    e.alignment = alignment;
    elements.append(e);
    // The reference points into the list, so the next append can invalidate it.
    return elements.last();
}

ReportElement& ReportSection::addField(const QString& field, const QRect& rect,
                                       const ReportFont& font, Qt::Alignment alignment,
                                       const QString& format)
{
    ReportElement e;
    e.kind = ReportElementKind::Field;
    e.text = field;
    e.rect = rect;
    e.font = font;
    e.alignment = alignment;
    e.format = format;
    elements.append(e);
    return elements.last();
}

ReportElement& ReportSection::addSum(const QString& field, const QRect& rect,
                                     const ReportFont& font, Qt::Alignment alignment,
                                     const QString& format)
{
    // A sum is built as a field and only its kind is changed, so both take the same arguments.
    ReportElement& e = addField(field, rect, font, alignment, format);
    e.kind = ReportElementKind::Sum;
    return e;
}

ReportElement& ReportSection::addBox(const QRect& rect, const QColor& fill, int lineWidth)
{
    ReportElement e;
    e.kind = ReportElementKind::Box;
    e.rect = rect;
    e.background = fill;
    e.lineWidth = lineWidth;
    elements.append(e);
    return elements.last();
}

ReportElement& ReportSection::addLine(const QPoint& from, const QPoint& to, int lineWidth)
{
    ReportElement e;
    e.kind = ReportElementKind::Line;
    // The rect keeps the start point as its corner and the offset to the end as its size: a
    // horizontal rule has height 0, and a rule going left or up has a negative size.
    e.rect = QRect(from, QSize(to.x() - from.x(), to.y() - from.y()));
    e.lineWidth = lineWidth;
    elements.append(e);
    return elements.last();
}

ReportElement* ReportSection::label(const QString& name)
{
    for (ReportElement& e : elements) {
        // Unnamed labels never match, and the first matching label wins.
        if (e.kind == ReportElementKind::Label && !e.name.isEmpty() && sameName(e.name, name)) {
            return &e;
        }
    }
    return nullptr;
}

const ReportElement* ReportSection::label(const QString& name) const
{
    // The non-const lookup changes nothing, so the const one reuses it.
    return const_cast<ReportSection*>(this)->label(name);
}

ReportDefinition::ReportDefinition()
{
    // These fixed names are the ones section() and setCaption() accept.
    reportHeader.name = QStringLiteral("ReportHeader");
    pageHeader.name = QStringLiteral("PageHeader");
    detail.name = QStringLiteral("Detail");
    pageFooter.name = QStringLiteral("PageFooter");
    reportFooter.name = QStringLiteral("ReportFooter");
}

ReportGroup& ReportDefinition::addGroup(const QStringList& fields)
{
    ReportGroup group;
    group.fields = fields;
    // Levels count from 1 in the order groups are added, so the second group's sections are
    // GroupHeader2 and GroupFooter2.
    const QString level = QString::number(groups.size() + 1);
    group.header.name = QStringLiteral("GroupHeader") + level;
    group.footer.name = QStringLiteral("GroupFooter") + level;
    groups.append(group);
    // The reference can be invalidated when another group is added, and so can section pointers
    // into earlier groups.
    return groups.last();
}

QList<ReportSection*> ReportDefinition::allSections()
{
    // Sections are listed in page order, each group's header then its footer, so a name shared by
    // two sections finds the first.
    QList<ReportSection*> sections{&reportHeader, &pageHeader};
    for (ReportGroup& group : groups) {
        sections << &group.header << &group.footer;
    }
    sections << &detail << &pageFooter << &reportFooter;
    return sections;
}

ReportSection* ReportDefinition::section(const QString& name)
{
    for (ReportSection* s : allSections()) {
        if (sameName(s->name, name)) {
            return s;
        }
    }
    return nullptr;
}

const ReportSection* ReportDefinition::section(const QString& name) const
{
    return const_cast<ReportDefinition*>(this)->section(name);
}

bool ReportDefinition::setCaption(const QString& sectionName, const QString& labelName,
                                  const QString& text)
{
    ReportSection* s = section(sectionName);
    // Returns false when either the section or the label is missing; nothing changes in that case.
    ReportElement* e = s ? s->label(labelName) : nullptr;
    if (!e) {
        return false;
    }
    e->text = text;
    return true;
}

QString ReportDefinition::labelCaption(const QString& sectionName, const QString& labelName) const
{
    const ReportSection* s = section(sectionName);
    const ReportElement* e = s ? s->label(labelName) : nullptr;
    // An unknown section or label gives a null text.
    return e ? e->text : QString();
}

QSize ReportDefinition::pageSizeTwips() const
{
    const QSizeF mm = pageSize.size(QPageSize::Millimeter);
    // A4 is 210 × 297 mm, which gives 11906 × 16838 twips; landscape swaps the two.
    const QSize portrait(qRound(mm.width() * TwipsPerMillimetre),
                         qRound(mm.height() * TwipsPerMillimetre));
    return orientation == QPageLayout::Portrait ? portrait : portrait.transposed();
}

int ReportDefinition::bodyWidth() const
{
    // With A4 portrait and the default 850-twip margins this is 11906 - 1700 = 10206.
    return pageSizeTwips().width() - margins.left() - margins.right();
}

} // namespace desklab
