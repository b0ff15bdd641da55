#pragma once

#include <QString>

// A short version text "x.y.z" (exactly five characters, dots at 1 and 3) as
// the number its three digits make: "1.0.7" gives 107, "0.0.9" gives 9. The
// joined text reads as its leading decimal digits after an optional sign, 0
// when it starts otherwise. Any other text gives -1.
int becomeNumber(const QString &text);
