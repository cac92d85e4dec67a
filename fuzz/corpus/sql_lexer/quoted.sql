SELECT 'a;b', "x;y", [p;q], `r;s` FROM t; -- c;
SELECT 2;