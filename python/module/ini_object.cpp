/*
 * Makes the library's handle and disposes of it; a null handle is the mark of a closed object.
 */
#include "ini_object.h"

#include <new>
#include <utility>

namespace setwick::python {

IniObject::IniObject(bool sorted, bool keepLayout, bool asBytes) : handle_(Ini_New(sorted ? 1 : 0)), asBytes_(asBytes) {
    // A throwing constructor runs no destructor, so the handle is freed here before bad_alloc goes
    // out.
    if (handle_ && keepLayout && Ini_SetKeepLayout(handle_, 1) < 0)
        Ini_Dispose(std::exchange(handle_, nullptr));
    if (!handle_)
        throw std::bad_alloc();
}

IniObject::~IniObject() { Ini_Dispose(handle_); }

void IniObject::Close() {
    Hold hold(mutex_);
    Ini_Dispose(std::exchange(handle_, nullptr));
}

bool IniObject::Closed() {
    Hold hold(mutex_);
    return handle_ == nullptr;
}

} // namespace setwick::python
