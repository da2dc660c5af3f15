// The file a render writes, handled so that a failed render never destroys anything.
// A regular file (new or existing) is written under a temporary name in its own folder
// and renamed over the target only once everything was written; on failure only that
// temporary file is removed. Anything else (a device, a pipe, standard output) is
// written in place and never removed: the render did not create it.
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    // An output neither committed nor abandoned is abandoned.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens `path` for writing ("-" is standard output). False with Error() on failure.
    bool Open(const std::string& path);
    std::FILE* Stream() const { return m_file; }
    // Flushes and closes the output; a regular file is synced and its temporary file
    // takes the target's place. False with Error() on failure, which abandons it.
    bool Commit();
    // Closes the output and removes the temporary file, if there is one; the target
    // stays as it was.
    void Abandon();

    // The system's reason for the last failure.
    const std::string& Error() const { return m_error; }
    // The temporary file's path while a regular file is being written, else "".
    const std::string& TemporaryPath() const { return m_temporary; }

private:
    bool Fail();
    bool OpenTemporary(const std::string& target);

    std::FILE* m_file = nullptr;
    bool m_ownsFile = false;
    std::string m_target;
    std::string m_temporary;
    std::string m_error;
};
