// Finding a panel resource file.

#include "platform/ui/panel.h"

namespace {

// Empty when the link cannot be read, which makes LocateResource give up.
std::string ExecutableFolder() {
    gchar *executable = g_file_read_link("/proc/self/exe", nullptr);
    if (executable == nullptr)
        return {};
    gchar *folder = g_path_get_dirname(executable);
    std::string result = folder;
    g_free(folder);
    g_free(executable);
    return result;
}

// Symbolic links are followed, and a directory of that name does not count.
bool IsFile(const std::string &path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR) != FALSE; }

} // namespace

std::string ui::LocateResource(const char *fileName) {
    if (fileName == nullptr || *fileName == '\0')
        return {};
    // A relative name is tried against the current directory here. An absolute one gets its only
    // try, since it cannot be joined to the folders below.
    if (IsFile(fileName))
        return fileName;
    if (g_path_is_absolute(fileName))
        return {};
    std::string folder = ExecutableFolder();
    if (folder.empty())
        return {};
    for (const std::string &candidate :
         {folder + "/" SETWICK_UI_DATA_FROM_BINARY "/" + fileName, folder + "/" + fileName})
        if (IsFile(candidate))
            return candidate;
    return {};
}
