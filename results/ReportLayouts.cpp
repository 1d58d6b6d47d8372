#include "results/ReportLayouts.h"

#include "results/LayoutKit.h"

namespace desklab {

namespace {

using namespace LayoutKit;

// The names of the labels that take the workstation's captions, one place for the layout and
// for the captions.
namespace Label {
const QString Entity = QStringLiteral("rlblc1");
const QString Group = QStringLiteral("rlblc2");
const QString GroupName = QStringLiteral("rlblc3");
const QString Number = QStringLiteral("rlblc4");
const QString Name = QStringLiteral("rlblc5");
const QString Date = QStringLiteral("rlblc6");
const QString State = QStringLiteral("rlblEstado");
const QString Incomplete = QStringLiteral("rlblIncompleta");
const QString Closing = QStringLiteral("rlblP");
} // namespace Label

const QString SummarySection = QStringLiteral("SectionH");
const QString CompleteSection = QStringLiteral("SectionP");

// The identification of the workstation, four lines of `rowHeight` from `top` and a fifth for
// an incomplete evaluation, indented by `indent` on both sides. The captions are filled in
// when the report is prepared.
void addWorkstationLines(ReportSection& s, int top, int rowHeight, int indent)
{
    const IdFrame f{indent, indent, Width - indent, rowHeight};
    auto row = [&](int i) { return top + i * rowHeight; };
    addHeadedValue(s, f, row(0), QStringLiteral("ENTIDAD:"), Label::Entity, IdFrame::ValueX);
    addGroupLine(s, f, row(1), Label::Group, Label::GroupName);
    addTwoValues(s, f, row(2), QStringLiteral("PUESTO Nº"), Label::Number,
                 QStringLiteral("DENOMINACIÓN DEL PUESTO:"), Label::Name);
    const int stateX = IdFrame::DateValueX + 2000;
    addHeadedValue(s, f, row(3), QStringLiteral("FECHA DE RECOGIDA DE DATOS:"), Label::Date,
                   IdFrame::DateValueX, stateX);
    // "PUESTO SIN EVALUAR" for a workstation whose answers were never stored, so that its
    // zeros are not read as a perfect result.
    s.addLabel(Label::State, {}, QRect(f.origin + stateX, row(3), f.right - f.origin - stateX,
                                       rowHeight),
               arial(9.75, true), Right);
    // Under the date, "EVALUACIÓN INCOMPLETA: N ítems sin contestar" for a workstation
    // evaluated in part, so that its counts are not read as those of a whole evaluation.
    s.addLabel(Label::Incomplete, {}, QRect(f.left, row(4), f.right - f.left, rowHeight),
               arial(9.75, true));
}

void setWorkstation(Captions& c, const WorkstationCaptions& w)
{
    c.set(Label::Entity, w.entity)
        .set(Label::Group, w.group)
        .set(Label::GroupName, w.groupName)
        .set(Label::Number, w.number)
        .set(Label::Name, w.name)
        .set(Label::Date, w.date)
        .set(Label::State, w.state)
        .set(Label::Incomplete, w.incomplete);
}

// ---- DRComp ------------------------------------------------------------------------------

const ItemTable::SumLine CompleteSums[] = {
    {QStringLiteral("ITEMS QUE INCUMPLEN ASPECTOS RELATIVOS AL  R.D. 488/1997"),
     QStringLiteral("TOTRD"), ItemTable::Under::Rd, 320},
    {QStringLiteral("ITEMS QUE INCUMPLEN OTRAS NORMAS"), QStringLiteral("TOTON"),
     ItemTable::Under::On, 320},
    // Room for a heading that needs a second line.
    {QStringLiteral("TOTAL ITEMS INCUMPLIDOS SOBRE:"), QStringLiteral("TOTAL"),
     ItemTable::Under::Both, 480, 3780},
};

} // namespace

ReportDefinition DRResumenP()
{
    ReportDefinition report = newReport(
        QStringLiteral("DRResumenP"),
        QStringLiteral("INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD  (RESUMEN)"));
    ReportSection& s = report.reportHeader;
    s.height = 15075;
    addTitle(s, QStringLiteral("INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD  (RESUMEN)"), 720,
             14.25);
    s.addBox(QRect(0, 900, Width, 1900));
    addWorkstationLines(s, 1020, 360, 120);
    addEvaluationKinds(s, {2820, 3150, 3480, 4320});
    const int top = SummaryTable::add(
        s, 5040,
        {14.25, QStringLiteral("Nº DE ITEMS INCUMPLIDOS EN EL PUESTO"),
         QStringLiteral("SOBRE  OTRAS NORMAS")},
        SummaryTable::categoryLines(true));
    s.addLabel(Label::Closing, {}, QRect(0, top + 180, Width, 400), arial(9.75, true));
    return report;
}

ReportDefinition DRComp()
{
    ReportDefinition report = newReport(
        QStringLiteral("DRComp"),
        QStringLiteral("INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD (COMPLETO)"));
    ReportSection& header = report.pageHeader;
    header.height = 2145;
    addTitle(header, QStringLiteral("INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD  (COMPLETO)"),
             700, 14.25);
    addWorkstationLines(header, 780, 250, 0);
    header.addLine(QPoint(0, 2040), QPoint(Width, 2040), 30);
    // Room for two lines of item text with an inner margin, so that no line touches the
    // cell's rules.
    ItemTable::add(report, {{400, QStringLiteral("ITEM INCUMPLIDO"),
                             QStringLiteral("SOBRE EL R.D.488/1997"),
                             QStringLiteral("SOBRE  OTRAS NORMAS")},
                            {480, 90, 40, QStringLiteral("RD"), QStringLiteral("ON"), {}},
                            CompleteSums});
    addPageNumberFooter(report.pageFooter);
    return report;
}

QStringList setSummaryCaptions(ReportDefinition& report, const WorkstationSummaryCaptions& captions)
{
    Captions c(report, SummarySection);
    setWorkstation(c, captions.workstation);
    for (size_t i = 0; i < captions.rd.size(); ++i) {
        const QString name = QStringLiteral("rlbl") + QString::number(i);
        c.set(name, captions.rd[i]).set(name + QLatin1Char('t'), captions.on[i]);
    }
    c.set(Label::Closing, captions.closing);
    return c.missing();
}

QStringList setCompleteCaptions(ReportDefinition& report, const WorkstationCaptions& captions)
{
    Captions c(report, CompleteSection);
    setWorkstation(c, captions);
    return c.missing();
}

} // namespace desklab
