//M(lowmask/"Mask written in lower case")
DEF A, B
//END
OUTPUT(low)
  LOW36(A,B)
END_OUTPUT
