#pragma once

#include "utilities/ExportForm.h"

namespace desklab {

// "Exportar a un archivo de Texto": writes the workstations to the comma-delimited text file.
class FormTexto : public ExportForm
{
    Q_OBJECT
public:
    explicit FormTexto(MainWindowAccess* main, QWidget* parent = nullptr);

private:
    void onAccept() override;
};

void showFormTexto(MainWindowAccess* main);

} // namespace desklab
