namespace trivane {}
