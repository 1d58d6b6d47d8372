/*
 * Maps a window's object name to a help topic number through a fixed table, and as an event filter
 * turns an unmodified F1 press in a watched widget into a help request for the topic of that
 * widget's top-level window. A name missing from the table gives 0. In that case, or for any other
 * key or event, the filter returns false and the event goes on to the widget as usual.
 */
#include "app/WindowHelp.h"

#include "platform/ui/DialogService.h"

#include <QHash>
#include <QKeyEvent>
#include <QWidget>

namespace desklab {

namespace {

// Sent as the first field of every request this filter passes to showHelp; the second field
// carries the topic.
constexpr int HelpContext = 1; // a request for one topic, by its context number

const QHash<QString, int>& topics()
{
    // Built once, on the first call. Several names share one topic; for example FormAnyadir,
    // FormModificar and FormBorrar all give 3.
    static const QHash<QString, int> table = {
        {QStringLiteral("FormClave"), 11},        {QStringLiteral("FormClaveA"), 212},
        {QStringLiteral("FormAnyadir"), 3},       {QStringLiteral("FormModificar"), 3},
        {QStringLiteral("FormBorrar"), 3},        {QStringLiteral("FormIra"), 4},
        {QStringLiteral("DRResumenP"), 5},        {QStringLiteral("DRComp"), 5},
        {QStringLiteral("FormPlanAccion"), 200},  {QStringLiteral("DRPlan"), 200},
        {QStringLiteral("DRResumen"), 201},       {QStringLiteral("DRCoComp"), 201},
        {QStringLiteral("FormGrIt"), 202},        {QStringLiteral("DRItem1"), 202},
        {QStringLiteral("DRItems"), 202},         {QStringLiteral("DRItems2"), 202},
        {QStringLiteral("DRList"), 203},          {QStringLiteral("FormGraficos"), 204},
        {QStringLiteral("FormExport"), 205},      {QStringLiteral("FormTexto"), 205},
        {QStringLiteral("FormImp"), 206},         {QStringLiteral("FormComb"), 207},
        {QStringLiteral("FormNew"), 208},         {QStringLiteral("DRResumenVarios"), 209},
        {QStringLiteral("DRCompVarios"), 209},    {QStringLiteral("ReportPreview"), 210},
        {QStringLiteral("FormGrupo"), 211},
        {QStringLiteral("FormNuevaEvaluacion"), 213},
        {QStringLiteral("FormPendientes"), 214},  {QStringLiteral("DRPendientes"), 214},
        {QStringLiteral("FormOpcionesArchivo"), 215},
        {QStringLiteral("FormEvolucion"), 216},   {QStringLiteral("DREvolucion"), 216},
        {QStringLiteral("DREvolucionColectiva"), 217},
        {QStringLiteral("FormEvaluacionAnterior"), 218},
        {QStringLiteral("FormProximaEvaluacion"), 219},
        {QStringLiteral("FormFotografias"), 220},
        {QStringLiteral("FormServidor"), 221},
    };
    return table;
}

} // namespace

WindowHelp::WindowHelp(QObject* parent) : QObject(parent) {}

int WindowHelp::topicFor(const QString& windowName)
{
    // A name not in the table, the empty object name included, gives the default 0, which callers
    // read as no topic.
    return topics().value(windowName, 0);
}

bool WindowHelp::eventFilter(QObject* watched, QEvent* event)
{
    // Only F1 with no modifier is taken; Shift+F1 or Ctrl+F1, key releases and every other event
    // pass through untouched.
    if (event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
        static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // window() climbs to the top-level window, so F1 pressed in a child widget looks up the name
    // of the window that holds it; a watched object that is not a widget gets no topic.
    QWidget* window = widget ? widget->window() : nullptr;
    const int topic = window ? topicFor(window->objectName()) : 0;
    if (!topic) {
        return false;
    }
    DialogService::showHelp(window, {HelpContext, topic, {}});
    // Returning true consumes the key press, so the watched widget never sees that F1.
    return true;
}

} // namespace desklab
