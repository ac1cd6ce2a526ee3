// The common library; every source of this folder belongs to it.
