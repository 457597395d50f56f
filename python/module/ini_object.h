// One IniFile of the library, held for Python: the handle, disposed of once,
// and a lock, so that threads that share the object take turns and a call
// never meets a handle that another thread is disposing of.
#pragma once

#include <setwick/ini.h>

#include <pybind11/pybind11.h>

#include <mutex>
#include <utility>

#include "errors.h"

namespace setwick::python {

namespace py = pybind11;

class IniObject {
  public:
    IniObject(bool sorted, bool keepLayout, bool asBytes);
    ~IniObject();
    IniObject(const IniObject &) = delete;
    IniObject &operator=(const IniObject &) = delete;

    bool AsBytes() const { return asBytes_; }
    void Close();
    bool Closed();

    // Runs body(handle) holding the object's lock; ValueError once closed.
    // The lock is taken with the interpreter's lock let go while it waits,
    // since its holder may be in a file call that runs without it.
    template <typename Body> auto With(Body body) {
        Hold hold(mutex_);
        if (!handle_)
            throw py::value_error("operation on a closed IniFile");
        return body(handle_);
    }

    // As With, and body runs with the interpreter's lock let go: for calls
    // that wait on files.  body must not touch a Python object.
    template <typename Body> auto WithoutInterpreter(Body body) {
        return With([&](IniFile ini) {
            py::gil_scoped_release released;
            return body(ini);
        });
    }

  private:
    class Hold {
      public:
        explicit Hold(std::mutex &mutex) : lock_(mutex, std::try_to_lock) {
            if (!lock_.owns_lock()) {
                py::gil_scoped_release released;
                lock_.lock();
            }
        }

      private:
        std::unique_lock<std::mutex> lock_;
    };

    std::mutex mutex_;
    IniFile handle_;
    bool asBytes_;
};

} // namespace setwick::python
