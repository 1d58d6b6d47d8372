#pragma once

#include <QString>

namespace desklab {

// What the utilities tell the user when they have done their work.
namespace Confirmation {

// "1 puesto", "1.234 puestos".
QString workstations(qint64 n);
// "Se han exportado 1.234 puestos a PATH."; with `replaced` characters written as "?", a
// second line says how many.
QString exported(qint64 n, const QString& path, int replaced = 0);
QString imported(qint64 n, const QString& oldPath, const QString& newPath);
QString merged(qint64 n, const QString& source);
QString passwordChanged(const QString& path);

} // namespace Confirmation
} // namespace desklab
