#pragma once
// Another program (a second workstation) holding a dBase lock on a local table:
// the whole table (record 0) or one record, until destroyed. It runs in a child
// process because file locks of one process never block that process itself.

#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvos::test {

class OtherProgram {
public:
    OtherProgram(const QString &path, int record)
    {
        const QString file = existingTableFile(path);
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = ::open(file.toLocal8Bit().constData(), O_RDWR);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = record == 0 ? 1000000000 : 1000000000 + record;
            fl.l_len = record == 0 ? 1000000000 : 1;
            const char ok = fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            char c;
            (void)!read(release[0], &c, 1);
            _exit(0);
        }
        char c = 0;
        (void)!read(ready[0], &c, 1);
        locked_ = c == 'y';
        release_ = release[1];
    }
    ~OtherProgram()
    {
        if (pid_ > 0) {
            (void)!write(release_, "x", 1);
            waitpid(pid_, nullptr, 0);
        }
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;
    bool locked() const { return locked_; }

private:
    // The table file as it is on disk (its extension may be in another case).
    static QString existingTableFile(const QString &path)
    {
        if (QFileInfo::exists(path))
            return path;
        const QFileInfo info(path);
        return info.absolutePath() + "/" + info.completeBaseName() + ".dbf";
    }

    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

}  // namespace kelvos::test
