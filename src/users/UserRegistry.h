#pragma once

#include "settings/SettingsStore.h"

#include <QString>
#include <QStringList>

#include <cstdint>

struct AppState;

// Why a name cannot be registered as typed. The registration dialog turns these into warnings.
enum class NameCheck
{
    Ok,
    // A character code page 932 cannot hold, or holds only as another one (〜 comes back as ～):
    // the name would be stored as something else.
    NotEncodable,
    ForbiddenCharacter, // a control character (line ends, tab) or "]": it would break up the files' lines
};

struct NameValidation
{
    NameCheck check = NameCheck::Ok;
    QString character; // the first character that cannot be kept, for NotEncodable
};

struct RegistrationCheck
{
    bool registered = false;
    int32_t totalHit = -1; // -1 when not registered
    int32_t totalUse = -1;
    // Why the settings file could not be read (too large, not a file, unreadable): then nobody
    // is found registered, and the user is told this instead.
    FileProblem unreadable;
};

// The users: their list file kbr.dat in the data folder (one name per line, code page 932,
// CR LF) and their records in the settings file. Whether a name is registered is decided by the
// settings file alone. Every append to the list holds the settings store's lock.
class UserRegistry
{
public:
    static constexpr qsizetype kNameLimit = 255;

    UserRegistry(AppState& state, SettingsStore& settings);

    // Checks the name as it would be taken (its first 255 characters). A name is kept only when
    // encoding it and decoding it again gives it back unchanged.
    static NameValidation validateNewName(const QString& name);

    // CurrentUser = the name (its first 255 characters); registered when the user's section holds
    // TOTAL_HIT. Both totals come from one reading of the file, so sign-in needs no second one.
    RegistrationCheck CheckRegistration(const QString& name);

    // The user's section and four record sections with zero totals and seeded record lines, as one
    // write; a registered user's records are written over.
    WriteResult SeedUserRecords();

    // Adds the name without its surrounding blanks, followed by CR LF, and flushes it to disk.
    WriteResult AppendUserName(const QString& name);

    // Registers CurrentUser as one step under the lock: seeds the records and, when the name is not
    // registered as the file stands at that moment, lists it. Another copy of the program may have
    // registered the name since it was checked; it is then not listed a second time. Nothing is
    // listed when the records could not be written, and when the name cannot be listed the
    // settings file is put back as it was: a failed registration leaves both files unchanged.
    // The settings file is read once. A failure names the file (or folder) and the cause.
    FileProblem RegisterCurrentUser();

    // One entry per line, in the file's order, without surrounding blanks and cut to kNameLimit
    // characters; an empty line gives an empty entry. A missing or unreadable file, or anything
    // but a regular file, gives no names.
    QStringList ReadUserNames() const;

    // TotalHits and TotalUses from the settings file, or from a check just made.
    void LoadTotals();
    void LoadTotals(const RegistrationCheck& check);

    QString userListPath() const;

private:
    QList<SettingWrite> seedWrites() const;
    FileProblem appendUserName(const QString& name);

    AppState& m_state;
    SettingsStore& m_settings;
};
