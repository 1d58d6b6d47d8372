#pragma once

#include <QDialog>

namespace desklab {

// The About box: the program's picture, its version, legal deposit and publication numbers.
class FormAbout : public QDialog
{
    Q_OBJECT
public:
    explicit FormAbout(QWidget* parent = nullptr);
    // Major ".", minor, revision and "a": 2.0.1 reads 2.01a.
    static QString versionText(int major, int minor, int revision);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace desklab
