// The word list loader on any file: at most 651 words, none empty, every one typed by some key.
#include "FuzzTarget.h"

#include "app/AppState.h"
#include "practice/KeyboardModel.h"
#include "word/WordLists.h"

#include <QFile>
#include <QTemporaryDir>

// Writes the input to tkiso.dat in a temporary folder, loads list 0 from there, and checks either
// the loaded words or that a refused file left the state alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    // Kept from input to input, so a refused file can meet the words of an earlier one.
    static AppState state;
    const QString appDir = folder.path() + QLatin1Char('/');
    {
        QFile file(appDir + QStringLiteral("tkiso.dat"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // A copy, not a reference; otherwise the comparison after a failed load would compare the list
    // with itself.
    const auto before = state.WordList;
    const WordLists::WordListLoad load = WordLists::LoadWordList(appDir, 0, state);
    if (load.status != WordLists::WordListStatus::Loaded) {
        FUZZ_CHECK(load.lastIndex == -1);
        FUZZ_CHECK(state.WordList == before);
        return 0;
    }
    // An index, not a count: a single word gives 0, hence the <= in the loop below.
    FUZZ_CHECK(load.lastIndex >= 0 && load.lastIndex < kWordListSlots);
    for (int i = 0; i <= load.lastIndex; ++i) {
        const QString& word = state.WordList[size_t(i)];
        FUZZ_CHECK(!word.isEmpty());
        for (const QChar c : word)
            FUZZ_CHECK(KeyboardModel::KeyIndexOf(KeyboardModel::AsciiUpper(c)).has_value());
    }
    return 0;
}
