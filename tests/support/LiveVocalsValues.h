/*
 * Holds a constant table and no logic. An entry is known by its position alone, so inserting,
 * dropping or swapping one changes what the later ones stand for; counting from 0, entry 1 is
 * 2.787133690615592 and entry 20 is 100.
 */
#pragma once
// The values of the factory preset "Live vocals", in plain units and parameter order.
#include <array>

// As an inline variable it is one object however many sources include it. A list with more than 22
// values fails to compile, but a shorter one is filled up with zeros silently. The fractions carry
// 16 or 17 significant digits, and rounding them would give other doubles.
inline constexpr std::array<double, 22> kLiveVocalsValues = {0,
                                                            2.787133690615592,
                                                            1,
                                                            5.038072334117695,
                                                            5.913906021623529,
                                                            0,
                                                            3.5446535837235746,
                                                            0,
                                                            0,
                                                            0,
                                                            0,
                                                            1,
                                                            0,
                                                            1,
                                                            5.291575532036199,
                                                            3.3142356611968604,
                                                            5,
                                                            0,
                                                            0,
                                                            1,
                                                            100,
                                                            0};
