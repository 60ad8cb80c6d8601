/*
 * Makes a randomly named folder under parent, creating parent as needed, and removes it with its
 * contents on destruction; errors are swallowed and leave path() empty.
 */
#include "TemporaryFolder.h"

#include "BlockStore.h"

namespace blockdock::server {

TemporaryFolder::TemporaryFolder(const std::filesystem::path& parent)
{
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    const auto path = parent / (RandomKey() + ".folder");
    if (std::filesystem::create_directory(path, error))
        path_ = path;
}

TemporaryFolder::~TemporaryFolder()
{
    if (!path_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
}

}  // namespace blockdock::server
