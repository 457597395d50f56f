// The folder of a path, on every system.
#include "files.h"

#include <cstring>

namespace setwick::detail::platform {

int DirectoryPath(const char *path, char *folder, std::size_t size) {
    std::size_t length = DirectoryLength(path);
    if (length == 0)
        path = ".", length = 1;
    if (length >= size)
        return ENAMETOOLONG;
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return 0;
}

} // namespace setwick::detail::platform
