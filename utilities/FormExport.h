#pragma once

#include "utilities/ExportForm.h"

class QLineEdit;

namespace desklab {

// "Exportar a base de datos (SQLite) o libro de Excel": writes the workstations to an SQLite export
// database, encrypted with the password typed twice, or to an Excel workbook.
class FormExport : public ExportForm
{
    Q_OBJECT
public:
    explicit FormExport(MainWindowAccess* main, QWidget* parent = nullptr);

    static const QString Filter;
    static const QString WorkbookPasswordMessage;

private:
    void onAccept() override;

    QLineEdit* m_password;
    QLineEdit* m_confirmation;
};

void showFormExport(MainWindowAccess* main);

} // namespace desklab
