/*
 * Runs a body on its own mapped stack by swapping ucontexts on one thread. resume() marks the
 * fiber as running and switches in; the first switch lands in entry(), later ones continue after
 * the swapcontext in switchOut(). Control returns through switchOut(), either from suspend() or
 * once the body has ended, and resume() then rethrows what the body threw.
 */
#include "txhub/engine/fiber.h"

#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VEXIL_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXIL_FIBER_ASAN 1
#endif
#endif

#ifdef VEXIL_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace vexil::txhub {

namespace {

thread_local Fiber* running = nullptr;

}  // namespace

Fiber::Fiber(std::function<void()> body, std::size_t stackBytes) : body_(std::move(body)) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounded up to whole pages: with 4096-byte pages, 5000 becomes 8192, and the mapping takes
    // 12288 with the guard page.
    stackBytes_ = (stackBytes + page - 1) / page * page;
    mapped_ = stackBytes_ + page;
    void* base = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    // The lowest page stays unreadable: a body that runs past its stack stops there.
    if (::mprotect(base, page, PROT_NONE) != 0) {
        ::munmap(base, mapped_);
        throw std::bad_alloc();
    }
    stack_ = base;
    // A constructor that throws never reaches ~Fiber, so the mapping is released by hand here.
    if (::getcontext(&own_) != 0) {
        ::munmap(base, mapped_);
        throw std::runtime_error("getcontext failed");
    }
    own_.uc_stack.ss_sp = static_cast<char*>(base) + page;
    own_.uc_stack.ss_size = stackBytes_;
    // With no successor context, returning from entry() would end the thread; its final
    // switchOut() prevents that.
    own_.uc_link = nullptr;
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    // makecontext passes int arguments, so the pointer travels as two 32-bit halves that entry()
    // joins again.
    makecontext(&own_, reinterpret_cast<void (*)()>(&Fiber::entry), 2, static_cast<unsigned int>(self >> 32),
                static_cast<unsigned int>(self & 0xffffffffu));
}

Fiber::~Fiber() {
    if (stack_) ::munmap(stack_, mapped_);
}

Fiber* Fiber::current() { return running; }

void Fiber::resume() {
    // Fibers do not nest: a resume from inside any body is silently ignored.
    if (finished_ || running) return;
    started_ = true;
    running = this;
    switchIn();
    running = nullptr;
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void Fiber::suspend() {
    if (running != this) return;
    switchOut(false);
}

void Fiber::switchIn() {
#ifdef VEXIL_FIBER_ASAN
    void* callerFake = nullptr;
    __sanitizer_start_switch_fiber(&callerFake, own_.uc_stack.ss_sp, own_.uc_stack.ss_size);
    ::swapcontext(&caller_, &own_);
    __sanitizer_finish_switch_fiber(callerFake, nullptr, nullptr);
#else
    ::swapcontext(&caller_, &own_);
#endif
}

void Fiber::switchOut(bool last) {
#ifdef VEXIL_FIBER_ASAN
    // The body's fake stack goes with its last switch.
    __sanitizer_start_switch_fiber(last ? nullptr : &fakeStack_, callerBottom_, callerSize_);
    ::swapcontext(&own_, &caller_);
    __sanitizer_finish_switch_fiber(fakeStack_, &callerBottom_, &callerSize_);
#else
    (void)last;
    ::swapcontext(&own_, &caller_);
#endif
}

void Fiber::entry(unsigned int high, unsigned int low) {
    auto* self = reinterpret_cast<Fiber*>((static_cast<std::uintptr_t>(high) << 32) | low);
#ifdef VEXIL_FIBER_ASAN
    // A first arrival has no fake stack to restore; the caller's bounds saved here are what
    // switchOut() names as its target.
    __sanitizer_finish_switch_fiber(nullptr, &self->callerBottom_, &self->callerSize_);
#endif
    try {
        self->body_();
    } catch (...) {
        // No caller's frame lies below entry() to unwind into, so the exception is carried across
        // the switch.
        self->error_ = std::current_exception();
    }
    self->finished_ = true;
    // Frees the body's captures now, not when the Fiber is destroyed.
    self->body_ = nullptr;
    self->switchOut(true);
}

}  // namespace vexil::txhub
