#pragma once
// How much of the calling thread's stack is left: parsing and running MEL recurse with the nesting of
// the text, and stop with an error before the stack runs out (sanitizer builds use far bigger frames).
namespace mimpl::mel {

// Left for the commands, plug-in code and libraries that MEL calls into.
constexpr unsigned long kStackReserve = 2ul << 20;
// What a new level of procedure call, eval or source needs beyond that, so that running out of stack
// there is reported as the stack overflow it is, before parsing or evaluation inside it runs out.
constexpr unsigned long kNestingReserve = 3ul << 20;

// True when less than `reserve` bytes of the thread's stack are left.
bool stackNearlyExhausted(unsigned long reserve = kStackReserve);

}  // namespace mimpl::mel
