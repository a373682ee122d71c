#include "LibraryGuard.hpp"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "AnsiCodePage.hpp"
#include "SysUtils.hpp"

// Where the guarded call in progress came from, written by the entry code
// below: the stack pointer on entry (pointing at the return address), the
// return address, the registers the caller expects a call to keep, and the
// calling thread (its id, from the thread's information block).
struct GuardState {
    void* entryStack;
    void* returnAddress;
#ifdef _WIN64
    void* registers[8];  // rbx, rbp, rdi, rsi, r12, r13, r14, r15
    std::size_t active;
    std::size_t thread;
    M128A vectorRegisters[10];  // xmm6 to xmm15
#else
    void* registers[4];  // ebx, esi, edi, ebp
    std::size_t active;
    std::size_t thread;
#endif
};

extern "C" {
// Named for the entry code; written by it while a call is in progress, and
// read by the exception handler when the call fails.
extern GuardState FrameworkGuardState asm("FrameworkGuardState");
void FrameworkGuardEntry() asm("FrameworkGuardEntry");
}
GuardState FrameworkGuardState{};

#ifdef _WIN64
static_assert(offsetof(GuardState, active) == 80 && offsetof(GuardState, thread) == 88 &&
              offsetof(GuardState, vectorRegisters) == 96);
// r11: the function's record (its address first). The return address is
// swapped for FrameworkGuardReturn, which ends the call's watch and goes
// back to the caller with the result registers untouched.
asm(R"(
    .text
    .globl FrameworkGuardEntry
FrameworkGuardEntry:
    movq %rsp, FrameworkGuardState(%rip)
    pushq (%rsp)
    popq FrameworkGuardState+8(%rip)
    leaq FrameworkGuardReturn(%rip), %r10
    movq %r10, (%rsp)
    movq %rbx, FrameworkGuardState+16(%rip)
    movq %rbp, FrameworkGuardState+24(%rip)
    movq %rdi, FrameworkGuardState+32(%rip)
    movq %rsi, FrameworkGuardState+40(%rip)
    movq %r12, FrameworkGuardState+48(%rip)
    movq %r13, FrameworkGuardState+56(%rip)
    movq %r14, FrameworkGuardState+64(%rip)
    movq %r15, FrameworkGuardState+72(%rip)
    movdqu %xmm6, FrameworkGuardState+96(%rip)
    movdqu %xmm7, FrameworkGuardState+112(%rip)
    movdqu %xmm8, FrameworkGuardState+128(%rip)
    movdqu %xmm9, FrameworkGuardState+144(%rip)
    movdqu %xmm10, FrameworkGuardState+160(%rip)
    movdqu %xmm11, FrameworkGuardState+176(%rip)
    movdqu %xmm12, FrameworkGuardState+192(%rip)
    movdqu %xmm13, FrameworkGuardState+208(%rip)
    movdqu %xmm14, FrameworkGuardState+224(%rip)
    movdqu %xmm15, FrameworkGuardState+240(%rip)
    pushq %gs:0x48
    popq FrameworkGuardState+88(%rip)
    movq $1, FrameworkGuardState+80(%rip)
    jmp *(%r11)
FrameworkGuardReturn:
    movq $0, FrameworkGuardState+80(%rip)
    jmp *FrameworkGuardState+8(%rip)
)");
#else
static_assert(offsetof(GuardState, active) == 24 && offsetof(GuardState, thread) == 28);
// eax: the function's record (its address first); otherwise as above.
asm(R"(
    .text
    .globl FrameworkGuardEntry
FrameworkGuardEntry:
    movl %esp, FrameworkGuardState
    pushl (%esp)
    popl FrameworkGuardState+4
    movl $FrameworkGuardReturn, (%esp)
    movl %ebx, FrameworkGuardState+8
    movl %esi, FrameworkGuardState+12
    movl %edi, FrameworkGuardState+16
    movl %ebp, FrameworkGuardState+20
    pushl %fs:0x24
    popl FrameworkGuardState+28
    movl $1, FrameworkGuardState+24
    jmp *(%eax)
FrameworkGuardReturn:
    movl $0, FrameworkGuardState+24
    jmp *FrameworkGuardState+4
)");
#endif

namespace {

std::string pendingFailure;

// Entered, in place of the failed call's return, as if the caller had
// called it: the exception unwinds from the call site.
[[noreturn, gnu::noinline]] void ThrowPendingFailure() {
    throw Exception(std::exchange(pendingFailure, {}));
}

// The message of a structured exception the guard turns into Exception;
// false for one it lets pass.
bool FailureMessage(const EXCEPTION_RECORD& record, std::string& message) {
    if ((record.ExceptionCode & 0xE0000000u) == 0xE0000000u && record.NumberParameters == 1 &&
        (record.ExceptionFlags & EXCEPTION_NONCONTINUABLE) != 0 && record.ExceptionInformation[0] != 0) {
        message = Utf8FromAnsi(reinterpret_cast<const char*>(record.ExceptionInformation[0]));
        return true;
    }
    if (record.ExceptionCode == static_cast<DWORD>(STATUS_NO_MEMORY)) {
        message = "Out of memory";
        return true;
    }
    return false;
}

// Sees every structured exception first. One raised during a guarded call
// resumes the caller at ThrowPendingFailure, with the stack and registers it
// had when it made the call.
LONG CALLBACK TranslateFailure(EXCEPTION_POINTERS* exception) {
    GuardState& state = FrameworkGuardState;
    if (state.active == 0 || state.thread != GetCurrentThreadId()) return EXCEPTION_CONTINUE_SEARCH;
    CONTEXT& context = *exception->ContextRecord;
#ifdef _WIN64
    const auto stack = static_cast<DWORD64>(reinterpret_cast<std::uintptr_t>(state.entryStack));
    if (context.Rsp >= stack) return EXCEPTION_CONTINUE_SEARCH;  // not from within the call
#else
    const auto stack = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(state.entryStack));
    if (context.Esp >= stack) return EXCEPTION_CONTINUE_SEARCH;
#endif
    std::string message;
    if (!FailureMessage(*exception->ExceptionRecord, message)) return EXCEPTION_CONTINUE_SEARCH;
    state.active = 0;
    pendingFailure = std::move(message);
    std::memcpy(state.entryStack, &state.returnAddress, sizeof state.returnAddress);
    const auto value = [](void* p) { return reinterpret_cast<std::uintptr_t>(p); };
#ifdef _WIN64
    context.Rsp = stack;
    context.Rip = reinterpret_cast<std::uintptr_t>(&ThrowPendingFailure);
    context.Rbx = value(state.registers[0]);
    context.Rbp = value(state.registers[1]);
    context.Rdi = value(state.registers[2]);
    context.Rsi = value(state.registers[3]);
    context.R12 = value(state.registers[4]);
    context.R13 = value(state.registers[5]);
    context.R14 = value(state.registers[6]);
    context.R15 = value(state.registers[7]);
    std::memcpy(&context.Xmm6, state.vectorRegisters, sizeof state.vectorRegisters);
#else
    context.Esp = stack;
    context.Eip = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&ThrowPendingFailure));
    context.Ebx = static_cast<DWORD>(value(state.registers[0]));
    context.Esi = static_cast<DWORD>(value(state.registers[1]));
    context.Edi = static_cast<DWORD>(value(state.registers[2]));
    context.Ebp = static_cast<DWORD>(value(state.registers[3]));
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

// One function's entry: code that loads the address of `function` (the
// record) into a scratch register and jumps to FrameworkGuardEntry.
struct alignas(16) Entry {
    unsigned char code[24];
    void* function;
};

Entry* MakeEntry(void* function) {
    static Entry* page = nullptr;
    static std::size_t used = 0;
    constexpr std::size_t perPage = 4096 / sizeof(Entry);
    if (page == nullptr || used == perPage) {
        page = static_cast<Entry*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
        if (page == nullptr) throw Exception("Out of memory");
        used = 0;
    }
    Entry* entry = &page[used++];
    entry->function = function;
    unsigned char* code = entry->code;
    void* record = &entry->function;
    void* target = reinterpret_cast<void*>(&FrameworkGuardEntry);
#ifdef _WIN64
    code[0] = 0x49, code[1] = 0xBB;  // movabs $record, %r11
    std::memcpy(code + 2, &record, 8);
    code[10] = 0xFF, code[11] = 0x25;  // jmp *0(%rip): the address that follows
    std::memset(code + 12, 0, 4);
    std::memcpy(code + 16, &target, 8);
#else
    code[0] = 0xB8;  // movl $record, %eax
    std::memcpy(code + 1, &record, 4);
    code[5] = 0xE9;  // jmp rel32
    const auto relative = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(target) -
                                                    reinterpret_cast<std::uintptr_t>(code + 10));
    std::memcpy(code + 6, &relative, 4);
#endif
    FlushInstructionCache(GetCurrentProcess(), entry, sizeof *entry);
    return entry;
}

}  // namespace

void* GuardedEntry(void* function) {
    static const bool handlerAdded = AddVectoredExceptionHandler(1, TranslateFailure) != nullptr;
    if (!handlerAdded) throw Exception("cannot watch library calls for failures");
    static std::map<void*, Entry*> entries;
    Entry*& entry = entries[function];
    if (entry == nullptr) entry = MakeEntry(function);
    return entry->code;
}
