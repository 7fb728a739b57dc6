create table t (a int); insert into t values ('it''s; fine'), ('C:\path\'); -- c
# hash ; comment
DELIMITER //
create procedure p() begin select 1; end//
DELIMITER ;
select `a;b` from t;