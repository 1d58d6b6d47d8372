#pragma once

#include <QString>

namespace desklab {

// A database failure: the number callers react to and a description they may show.
struct DbError
{
    // Numbers the program recognises.
    static constexpr int DuplicateKey = 5003022;  // a row would repeat the primary key
    static constexpr int EmptyRequired = 5003000; // the workstation number is empty
    static constexpr int RowChanged = 1000440;    // the row was changed since it was read
    static constexpr int WrongPassword = 3031;    // the password does not open the file
    static constexpr int NotADatabase = 3343;     // the file is not a database of ours
    static constexpr int FileNotFound = 3024;     // no file at that path
    static constexpr int ValueTooLong = 3163;     // a text longer than its field
    static constexpr int Busy = 3260;             // the file is locked by another program
    static constexpr int General = 3146;          // any other engine failure
    static constexpr int Damaged = 3049;          // the file is damaged
    static constexpr int Denied = 3112;           // the server does not let the user do it
    static constexpr int ConnectionLost = 3151;   // the server cannot be reached any more

    int number = 0;
    QString description;

    bool isError() const { return number != 0; }
    void set(int n, const QString& text)
    {
        number = n;
        description = text;
    }
    void clear()
    {
        number = 0;
        description.clear();
    }
};

} // namespace desklab
