#pragma once

#include <QString>

#include <array>

namespace desklab {

// The questionnaire's state that outlives its window: the bounds of the section being
// answered, the four branch flags and the last go-to result. The flags are not tied to a
// workstation: they keep their values from one opening of the window to the next and from
// one workstation to the next, until the deciding item is passed forward again.
class VariablesCuestionario
{
public:
    // The go-to result of a cancelled go-to dialog.
    static const QString GoToCancelled;

    int firstPosition = 1;
    int lastPosition = 25;
    int section = 1;
    // Tops of the question and note labels as placed when the window loaded, in pixels.
    int questionTop = 0;
    int noteTop = 0;
    QString goToResult;

    // The one instance the main window, the questionnaire window and the go-to dialog share.
    static VariablesCuestionario& shared();

    // Sets the bounds and the number of section 1..5.
    void selectSection(int number);

    // The flag of a deciding item, addressed by its answer position: 31, 44, 56 or 75.
    bool branchFlag(int position) const;
    void setBranchFlag(int position, bool shown);

    // Back to the values the program starts with.
    void reset() { *this = VariablesCuestionario(); }

private:
    static int flagIndex(int position);

    std::array<bool, 4> m_flags{};
};

} // namespace desklab
