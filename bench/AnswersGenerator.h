#pragma once

#include <QString>

namespace desklab::bench {

// Writes a new answers file of `count` workstations with random answers, spread over groups,
// for measuring the program on files of realistic and of extreme size. Workstations are
// numbered from `first`, so that files made with different starts can be merged.
bool generateAnswersFile(const QString& path, const QString& password, int count, quint32 seed,
                         int first = 0);

} // namespace desklab::bench
