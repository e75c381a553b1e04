#pragma once

#include <QList>
#include <QString>

// The demo mode's own program folder: the program's language files, logos and texts, and
// colour and measurement databases of its own with a sample library, so that trying the
// program never touches the user's databases.

// A colour of the sample library, as the library and the instrument's books hold it.
struct SampleColour
{
    const char *name;
    const char *descr;
    double L, a, b, dE, C, M, Y, K, dTol;
};

// The process colours and paper of offset print, then a few spot colours.
const QList<SampleColour> &sampleColours();
// How many of sampleColours() are process colours and paper (they come first).
inline constexpr int ProcessColourCount = 5;

// The folder the demo mode uses: "demo" in the user's application data folder.
QString demoFolder();

// Makes `demo` a program folder from `program` (both with or without a trailing '/'): the
// program's language files and maker's logo always (an update brings its texts), the report
// logo and texts when missing, empty database templates, and working databases when missing:
// the colour database with the sample library, two jobs and their customers. What a user did in
// an earlier demo stays. False, with the reason, when a file could not be made.
bool makeDemoFolder(const QString &program, const QString &demo, QString *error);
