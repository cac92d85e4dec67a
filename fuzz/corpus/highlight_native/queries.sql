SELECT a, 'it''s', "quoted id", [bracket] FROM t /* a block
comment over lines */ WHERE x = 1.5e3 -- tail
CREATE TRIGGER tr AFTER INSERT ON t BEGIN
	UPDATE t SET b = x'00ff' WHERE rowid = new.rowid;
END;
SELECT <#placeholder#>, ?1, :name, @v, $w FROM "café";
