<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<!-- #include File="database.asp" -->
<%

    Call GetCN
    Call OpenRs
    
    Response.Redirect "edit.asp"

%>

