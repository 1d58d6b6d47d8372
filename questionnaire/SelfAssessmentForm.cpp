/*
 * Builds the offline HTML page a worker fills in for a self-assessment, along with the names of
 * that page and of the answers file it saves. formHtml puts together the head (with a
 * Content-Security-Policy and the style), headerHtml, itemsHtml (one fieldset per worker item,
 * grouped by catalogue section), footerHtml, the JSON data block from dataScript and finally the
 * script. The script reads the data block, hides each dependent item while its deciding answer
 * does not ask for it, and downloads JSON with the keys and limits that ReturnedForm::parse
 * checks. Catalogue, company and help texts pass through escapeHtml, and pictures are embedded as
 * data addresses.
 */
#include "questionnaire/SelfAssessmentForm.h"

#include "platform/PictureStore.h"
#include "platform/db/Database.h"
#include "questionnaire/Catalogue.h"
#include "questionnaire/Questionnaire.h"
#include "questionnaire/ReturnedForm.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace desklab::SelfAssessmentForm {

namespace {

// Nothing may be fetched: no network, no other file; pictures are data: addresses.
const char* const Policy = "default-src 'none'; img-src data:; style-src 'unsafe-inline'; "
                           "script-src 'unsafe-inline'; form-action 'none'; base-uri 'none'";

// Plain CSS inlined into the style element: the page's policy allows inline styles and blocks
// every external source. Labels of checked radios are highlighted through :has.
const char* const Style = R"CSS(
*{box-sizing:border-box}
body{margin:0;font:1rem/1.5 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#1a1a1a;background:#f4f5f7}
main{max-width:50rem;margin:0 auto;padding:1rem}
header{background:#fff;border-radius:.5rem;padding:1rem;margin-bottom:1rem;border:1px solid #ccd}
h1{font-size:1.4rem;margin:0 0 .5rem}
h2{font-size:1.2rem;margin:1.5rem 0 .5rem;color:#17375e}
dl{display:grid;grid-template-columns:max-content 1fr;gap:.2rem .8rem;margin:.5rem 0}
dt{font-weight:bold}dd{margin:0}
fieldset{background:#fff;border:1px solid #ccd;border-radius:.5rem;margin:0 0 1rem;padding:1rem}
legend{float:left;width:100%;padding:0;margin-bottom:.6rem;font-weight:600}
legend+*{clear:both}
.num{color:#555;margin-right:.3rem}
.item img{display:block;max-width:100%;height:auto;max-height:14rem;margin:.3rem auto .6rem}
details{margin:.3rem 0 .8rem}summary{cursor:pointer;color:#17375e}
.choices{display:flex;gap:.8rem;flex-wrap:wrap;margin-bottom:.6rem}
.choices label{display:flex;align-items:center;gap:.4rem;border:2px solid #8894a8;border-radius:.4rem;padding:.5rem 1.2rem;min-width:6rem;cursor:pointer;font-weight:600}
.choices input{width:1.3rem;height:1.3rem;margin:0}
.choices label:has(input:checked){background:#dbe8ff;border-color:#17375e}
.choices label:focus-within,textarea:focus,input[type=text]:focus,button:focus{outline:3px solid #e07b00;outline-offset:2px}
textarea,input[type=text]{width:100%;font:inherit;padding:.4rem;border:1px solid #8894a8;border-radius:.3rem}
textarea{min-height:3rem}
button{font:inherit;font-weight:600;background:#17375e;color:#fff;border:0;border-radius:.4rem;padding:.8rem 1.6rem;cursor:pointer}
#estado{font-weight:600;min-height:1.5rem}
@media (max-width:30rem){main{padding:.5rem}.choices label{flex:1 1 40%}}
)CSS";

// Shows a dependent item only while its deciding item's answer asks for it, and saves the
// answers of the items shown. Texts are single-line: control characters become blanks.
const char* const Script = R"JS(
(function(){
var form=JSON.parse(document.getElementById('datos').textContent);
function answer(n){var c=document.querySelector('input[name="r-'+n+'"]:checked');return c?c.value:' ';}
function branch(){
  document.querySelectorAll('fieldset[data-decide]').forEach(function(f){
    f.hidden=f.getAttribute('data-pide').indexOf(answer(f.getAttribute('data-decide')))<0;
  });
}
function clean(t,max){return t.replace(/[\u0000-\u001f\u007f-\u009f\u2028\u2029]/g,' ').trim().slice(0,max);}
function collect(){
  var list=[];
  document.querySelectorAll('fieldset.item').forEach(function(f){
    var n=f.getAttribute('data-numero'),a=answer(n);
    if(f.hidden||a===' ')return;
    list.push({numero:n,respuesta:a,comentario:clean(document.getElementById('c-'+n).value,250)});
  });
  return list;
}
function today(){var d=new Date(),p=function(x){return(x<10?'0':'')+x;};
  return d.getFullYear()+'-'+p(d.getMonth()+1)+'-'+p(d.getDate());}
function say(t){document.getElementById('estado').textContent=t;}
function save(){
  var name=clean(document.getElementById('trabajador').value,60),list=collect();
  if(!name){say('Escriba su nombre antes de guardar las respuestas.');document.getElementById('trabajador').focus();return;}
  if(!list.length){say('Conteste al menos una pregunta antes de guardar.');return;}
  var data={tipo:form.tipo,version:form.version,formulario:form.formulario,archivo:form.archivo,
    grupo:form.grupo,num_p:form.num_p,trabajador:name,fecha:today(),respuestas:list};
  var blob=new Blob([JSON.stringify(data)],{type:'application/json'});
  var a=document.createElement('a');a.href=URL.createObjectURL(blob);a.download=form.archivoRespuestas;
  document.body.appendChild(a);a.click();a.remove();
  say('Respuestas guardadas en «'+form.archivoRespuestas+'». Envíe ese archivo a su evaluador.');
}
document.addEventListener('change',branch);
document.getElementById('guardar').addEventListener('click',save);
branch();
})();
)JS";

QString sanitisedName(QString name)
{
    for (QChar& ch : name) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f ||
            QStringLiteral("\\/:*?\"<>|").contains(ch)) {
            ch = QLatin1Char('_');
        }
    }
    return name;
}

QString pictureUri(const QString& name)
{
    // Cached for the life of the program by upper-case name, so names differing only in case share
    // one entry. A picture that fails to load or to encode is cached as an empty text, and the
    // item is then written without an img element.
    static QHash<QString, QString> made;
    const QString key = name.toUpper();
    if (!made.contains(key)) {
        const QImage image = loadPicture(name);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.isNull()) {
            image.save(&buffer, "PNG");
        }
        made.insert(key, png.isEmpty() ? QString()
                                       : QStringLiteral("data:image/png;base64,") +
                                             QString::fromLatin1(png.toBase64()));
    }
    return made.value(key);
}

// The first item whose cuenta equals the position; null when no item has it.
const CatalogueItem* itemAt(const QVector<CatalogueItem>& catalogue, int position)
{
    for (const CatalogueItem& item : catalogue) {
        if (item.cuenta == position) {
            return &item;
        }
    }
    return nullptr;
}

QString helpBlock(const CatalogueItem& item, const QHash<int, QString>& help)
{
    // Joins the help summary for the item's ayuda topic with the item's non-blank notes texto1 and
    // texto2, in that order. Each part is escaped into its own paragraph inside a collapsed
    // details element; when there is no part, the block is left out.
    QStringList parts;
    if (!help.value(item.ayuda).isEmpty()) {
        parts << help.value(item.ayuda);
    }
    for (const auto& note : {item.texto1, item.texto2}) {
        if (note && !note->trimmed().isEmpty()) {
            parts << *note;
        }
    }
    if (parts.isEmpty()) {
        return {};
    }
    QString html = QStringLiteral("<details><summary>Ayuda</summary>");
    for (const QString& p : parts) {
        html += QStringLiteral("<p>%1</p>").arg(escapeHtml(p));
    }
    return html + QStringLiteral("</details>");
}

// The fieldset opening of an item: a dependent one names its deciding item and the answers
// of it that ask for it.
QString fieldsetOpening(const CatalogueItem& item, const QVector<CatalogueItem>& catalogue)
{
    // The same escaped numero forms the element ids and the data-numero attribute that the script
    // reads.
    const QString n = escapeHtml(item.numero);
    QString open = QStringLiteral("<fieldset class=\"item\" id=\"p-%1\" data-numero=\"%1\"").arg(n);
    // A condic that names no catalogue position writes no branching attributes, so the script
    // always shows that item.
    const CatalogueItem* deciding = item.condic ? itemAt(catalogue, *item.condic) : nullptr;
    if (deciding) {
        // data-decide holds the deciding item's numero, and data-pide holds the answers that ask
        // for the item. The script's branch() hides the fieldset while the deciding radio's value
        // (a blank when none is checked) is not in data-pide, which matches the refusal in
        // ReturnedForm's branching check.
        open += QStringLiteral(" data-decide=\"%1\" data-pide=\"%2\"")
                    .arg(escapeHtml(deciding->numero),
                         escapeHtml(Questionnaire::askingAnswers(deciding->numero)));
    }
    return open + QLatin1Char('>');
}

QString itemHtml(const CatalogueItem& item, const QVector<CatalogueItem>& catalogue,
                 const QHash<int, QString>& help)
{
    const QString n = escapeHtml(item.numero);
    QString html = fieldsetOpening(item, catalogue);
    // The number and the question text are both escaped, so catalogue text cannot add markup.
    html += QStringLiteral("<legend id=\"t-%1\"><span class=\"num\">Pregunta %1.</span>%2</legend>")
                .arg(n, escapeHtml(item.pregunta));
    // An item without a usable picture gets no img element rather than a broken one.
    const QString picture = pictureUri(item.dibujo);
    if (!picture.isEmpty()) {
        html += QStringLiteral("<img src=\"%1\" alt=\"Dibujo de la pregunta %2\">").arg(picture, n);
    }
    html += helpBlock(item, help);
    // The radio name r-N and the textarea id c-N are the names collect() looks up. The
    // 250-character maxlength matches the length clean() cuts comments to.
    html += QStringLiteral("<div class=\"choices\">"
                           "<label><input type=\"radio\" name=\"r-%1\" value=\"S\">Sí</label>"
                           "<label><input type=\"radio\" name=\"r-%1\" value=\"N\">No</label>"
                           "</div>"
                           "<label for=\"c-%1\">Comentario (opcional)</label>"
                           "<textarea id=\"c-%1\" maxlength=\"250\" rows=\"2\"></textarea>"
                           "</fieldset>\n")
                .arg(n);
    return html;
}

QString itemsHtml(const QVector<CatalogueItem>& catalogue, const QHash<int, QString>& help)
{
    QString html;
    // Sections come in the order Catalogue::sections() gives them, and items within a section keep
    // the catalogue's order. Only worker items whose cuenta lies between the section's first and
    // last positions are written, so a worker item outside every range never appears.
    for (const Section& s : Catalogue::sections()) {
        QString section;
        for (const CatalogueItem& item : catalogue) {
            if (item.workerAnswers && item.cuenta >= s.firstPosition &&
                item.cuenta <= s.lastPosition) {
                section += itemHtml(item, catalogue, help);
            }
        }
        // A section with no worker item is left out, heading included.
        if (!section.isEmpty()) {
            html += QStringLiteral("<section aria-labelledby=\"s%1\"><h2 id=\"s%1\">%2</h2>\n%3"
                                   "</section>\n")
                        .arg(s.number)
                        .arg(escapeHtml(s.name), section);
        }
    }
    return html;
}

// The form's data for the script, as JSON inside the page: "<" is written as an escape so
// that no text can close the script element.
QString dataScript(const IssuedForm& form)
{
    // archivoRespuestas is not part of the answers file: the script uses it only as the download
    // name, so that name is the one returnedFileName gives.
    const QJsonObject data{
        {QStringLiteral("tipo"), ReturnedForm::Kind},
        {QStringLiteral("version"), ReturnedForm::Version},
        {QStringLiteral("formulario"), form.id},
        {QStringLiteral("archivo"), form.fileId},
        {QStringLiteral("grupo"), form.grupo},
        {QStringLiteral("num_p"), form.numP},
        {QStringLiteral("archivoRespuestas"), returnedFileName(form.grupo, form.numP)},
    };
    QString json = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
    json.replace(QLatin1Char('<'), QStringLiteral("\\u003c"));
    json.replace(QLatin1Char('>'), QStringLiteral("\\u003e"));
    json.replace(QLatin1Char('&'), QStringLiteral("\\u0026"));
    return QStringLiteral("<script type=\"application/json\" id=\"datos\">%1</script>\n").arg(json);
}

QString headerHtml(const QString& company, const IssuedForm& form)
{
    // Company, group and position are escaped; the instructions are fixed text.
    return QStringLiteral(
               "<header><h1>Autoevaluación de su puesto de trabajo con pantalla</h1>"
               "<dl><dt>Empresa</dt><dd>%1</dd><dt>Grupo</dt><dd>%2</dd>"
               "<dt>Puesto</dt><dd>%3</dd></dl>"
               "<p>Conteste cada pregunta con «Sí» o «No» según cómo es hoy su puesto; si lo "
               "desea, añada un comentario. Algunas preguntas solo aparecen cuando proceden. "
               "Al terminar, escriba su nombre y pulse «Guardar respuestas»: se guardará un "
               "archivo que debe enviar a su evaluador. Este formulario funciona sin conexión y "
               "no envía nada por sí mismo.</p></header>\n")
        .arg(escapeHtml(company), escapeHtml(form.grupo), escapeHtml(form.numP));
}

QString footerHtml()
{
    // The script reads the ids trabajador, estado and guardar, and it cuts the name to the same 60
    // characters as the maxlength.
    return QStringLiteral(
        "<fieldset><legend>Sus datos</legend>"
        "<label for=\"trabajador\">Nombre y apellidos</label>"
        "<input type=\"text\" id=\"trabajador\" maxlength=\"60\" autocomplete=\"name\" "
        "required></fieldset>\n"
        "<p id=\"estado\" role=\"status\" aria-live=\"polite\"></p>"
        "<button type=\"button\" id=\"guardar\">Guardar respuestas</button>\n");
}

} // namespace

QString formFileName(const QString& grupo, const QString& numP)
{
    // Group and position are trimmed before being placed, and the whole name is sanitised before
    // the extension is added: grupo " A" and numP "3 " give "Autoevaluación grupo A puesto
    // 3.html".
    return sanitisedName(QStringLiteral("Autoevaluación grupo %1 puesto %2")
                             .arg(grupo.trimmed(), numP.trimmed())) +
           QStringLiteral(".html");
}

QString returnedFileName(const QString& grupo, const QString& numP)
{
    // Follows the same name rule as formFileName with the .dkr extension. Through the data block,
    // this is also the name the form saves under.
    return sanitisedName(
               QStringLiteral("Respuestas grupo %1 puesto %2").arg(grupo.trimmed(), numP.trimmed())) +
           QStringLiteral(".dkr");
}

QString escapeHtml(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        // The five characters that carry meaning in element content and in quoted attributes
        // become entities. Any other control character becomes a blank, and everything else is
        // copied as it stands.
        switch (ch.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += ch.category() == QChar::Other_Control ? QChar(QLatin1Char(' ')) : ch;
        }
    }
    return out;
}

QHash<int, QString> helpSummaries(const QString& helpPath)
{
    QHash<int, QString> summaries;
    Database db;
    // A missing help file, or one that cannot be opened read-only, gives an empty map, and the
    // form is then built without help summaries.
    if (!QFile::exists(helpPath) || !db.open(helpPath, {}, Database::Access::ReadOnly, nullptr)) {
        return summaries;
    }
    // Non-greedy and across lines: captures the text after the first "Qué se comprueba" heading up
    // to the next h3 heading or the end of the body. Topics without that heading get no entry.
    static const QRegularExpression first(
        QStringLiteral("<h3>Qué se comprueba</h3>(.*?)(<h3>|$)"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    db.forEach(QStringLiteral("SELECT context, body FROM topics"), {},
               [&](const DbRow& r) {
                   const auto match = first.match(r.value(1).toString());
                   if (match.hasMatch()) {
                       QString text = match.captured(1);
                       // Paragraph ends become blanks before the tags are removed, so adjacent
                       // paragraphs do not run together; simplified() then collapses the
                       // whitespace.
                       text.replace(QStringLiteral("</p>"), QStringLiteral(" "));
                       text.remove(tag);
                       // Keyed by the topic's context number; helpBlock looks each item's ayuda up
                       // in a map of this shape.
                       summaries.insert(r.value(0).toInt(), text.simplified());
                   }
               },
               nullptr);
    return summaries;
}

QString formHtml(const QString& company, const IssuedForm& form,
                 const QVector<CatalogueItem>& catalogue, const QHash<int, QString>& help)
{
    // The policy meta comes first in head, before the style it governs. The company, group and
    // position in the title are escaped, while Policy and Style are fixed text.
    QString html = QStringLiteral(
                       "<!DOCTYPE html>\n<html lang=\"es\"><head><meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"%1\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>Autoevaluación: %2, grupo %3, puesto %4</title>\n"
                       "<style>%5</style></head>\n<body><main>\n")
                       .arg(QString::fromLatin1(Policy), escapeHtml(company),
                            escapeHtml(form.grupo), escapeHtml(form.numP),
                            QString::fromUtf8(Style));
    html += headerHtml(company, form);
    html += itemsHtml(catalogue, help);
    html += footerHtml();
    html += QStringLiteral("</main>\n");
    // The data block must come before the script, which reads it at once. The script must come
    // after the footer, because it looks up the save button when it runs.
    html += dataScript(form);
    html += QStringLiteral("<script>%1</script>\n</body></html>\n").arg(QString::fromUtf8(Script));
    return html;
}

} // namespace desklab::SelfAssessmentForm
