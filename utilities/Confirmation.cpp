/*
 * Builds the Spanish messages shown after an export, import, merge or password change. The verb
 * agrees in number with the workstation count, counts are formatted by ErrorText::count, and paths
 * are shown with the platform's separators.
 */
#include "utilities/Confirmation.h"

#include "platform/ErrorText.h"

#include <QDir>

namespace desklab::Confirmation {

namespace {

// "Se ha exportado" for one workstation, "Se han exportado" for any other number.
QString verb(qint64 n, const QString& participle)
{
    // Only exactly 1 takes the singular, so 0 reads "Se han".
    return (n == 1 ? QStringLiteral("Se ha ") : QStringLiteral("Se han ")) + participle;
}

QString shown(const QString& path)
{
    // On Windows, "C:/datos/x.db" is shown as "C:\datos\x.db".
    return QDir::toNativeSeparators(path);
}

} // namespace

QString workstations(qint64 n)
{
    return ErrorText::count(n) + (n == 1 ? QStringLiteral(" puesto") : QStringLiteral(" puestos"));
}

QString exported(qint64 n, const QString& path, int replaced)
{
    QString text = QStringLiteral("%1 %2 a %3.")
                       .arg(verb(n, QStringLiteral("exportado")), workstations(n), shown(path));
    // A count of 0 or less adds nothing; 1 adds the singular line, and more add the plural line
    // with the formatted count.
    if (replaced == 1) {
        text += QStringLiteral("\n1 carácter que no existe en Windows-1252 se ha escrito como "
                               "\"?\".");
    } else if (replaced > 1) {
        text += QStringLiteral("\n%1 caracteres que no existen en Windows-1252 se han escrito "
                               "como \"?\".")
                    .arg(ErrorText::count(replaced));
    }
    return text;
}

QString imported(qint64 n, const QString& oldPath, const QString& newPath)
{
    return QStringLiteral("%1 %2 de %3 a %4.")
        .arg(verb(n, QStringLiteral("importado")), workstations(n), shown(oldPath), shown(newPath));
}

QString merged(qint64 n, const QString& source)
{
    return QStringLiteral("%1 %2 de %3.")
        .arg(verb(n, QStringLiteral("añadido")), workstations(n), shown(source));
}

QString passwordChanged(const QString& path)
{
    return QStringLiteral("Se ha cambiado la contraseña de %1.").arg(shown(path));
}

} // namespace desklab::Confirmation
