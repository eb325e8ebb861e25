// Settings folders of the window tests: a fresh folder that PARTIVO_CONFIG_DIR names for the
// lifetime of the object, and the rights of an ordinary user for tests of read-only files.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace partivo::testing {

class ScopedConfigFolder {
  public:
    ScopedConfigFolder();
    ~ScopedConfigFolder();
    ScopedConfigFolder(const ScopedConfigFolder&) = delete;
    ScopedConfigFolder& operator=(const ScopedConfigFolder&) = delete;

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // The file's bytes; empty when it is missing.
    QByteArray Read(const QString& name) const;
    // Writes bytes as the file; false when it cannot.
    bool Write(const QString& name, const QByteArray& bytes) const;

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

// While it lives, file access of this thread is checked with an ordinary user's rights, so that
// read-only files and folders refuse writes also when the tests run as root. Files and folders
// that should stay readable must then be readable by others.
class OrdinaryUserRights {
  public:
    OrdinaryUserRights();
    ~OrdinaryUserRights();
    OrdinaryUserRights(const OrdinaryUserRights&) = delete;
    OrdinaryUserRights& operator=(const OrdinaryUserRights&) = delete;

    // Gives path to the ordinary user when the tests run as root, so that the path's
    // permissions can also be changed while these rights are in force. True when it is done or
    // not needed.
    static bool HandOver(const QString& path);

  private:
    bool switched_ = false;
};

}  // namespace partivo::testing
