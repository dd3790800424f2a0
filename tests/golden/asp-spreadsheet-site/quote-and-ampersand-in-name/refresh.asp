<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<!-- #include File="database.asp" -->
<%

    Set Rs = Session("Rs")
    Rs.Filter = ""
    Rs.Requery 
    
    Response.Redirect "edit.asp"
    
    
%>
