// mv1_reader.cpp - the MV1 model file reader.
