// kit_random.h - the kit's random integers.
//
// Seeded from the clock when the kit starts; tests fix the seed with
// KitTest_SetRandomSeed (kit_test.h) so runs repeat exactly.
#pragma once

int RandomUpTo(int n);   // uniform integer in 0..n inclusive; 0 for n <= 0
