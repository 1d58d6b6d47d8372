/*
 * Keeps the questionnaire's shared state in one function-local static instance, created on the
 * first call to shared(). selectSection copies a catalogue section's bounds, and the four branch
 * flags sit in a fixed array reached through flagIndex.
 */
#include "questionnaire/VariablesCuestionario.h"

#include "questionnaire/Catalogue.h"

namespace desklab {

const QString VariablesCuestionario::GoToCancelled = QStringLiteral("999");

VariablesCuestionario& VariablesCuestionario::shared()
{
    static VariablesCuestionario variables;
    return variables;
}

void VariablesCuestionario::selectSection(int number)
{
    const Section& s = Catalogue::section(number);
    firstPosition = s.firstPosition;
    lastPosition = s.lastPosition;
    section = s.number;
}

int VariablesCuestionario::flagIndex(int position)
{
    // Any other position gives -1, so branchFlag reads false and setBranchFlag ignores it.
    switch (position) {
    case 31:
        return 0;
    case 44:
        return 1;
    case 56:
        return 2;
    case 75:
        return 3;
    default:
        return -1;
    }
}

bool VariablesCuestionario::branchFlag(int position) const
{
    const int i = flagIndex(position);
    return i >= 0 && m_flags[i];
}

void VariablesCuestionario::setBranchFlag(int position, bool shown)
{
    const int i = flagIndex(position);
    if (i >= 0) {
        m_flags[i] = shown;
    }
}

} // namespace desklab
